// korvath-profile: shows a save file (GameState.Gd or Promodata.Gd) as JSON,
// or writes one from JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "content/designer_file.h"
#include "engine/core/log.h"
#include "engine/services/dir_lock.h"
#include "engine/services/files.h"
#include "game/common/nrbf/reader.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "game/state/profile_file.h"

using Json = nlohmann::ordered_json;  // what show prints, in the file's order
using InputJson = nlohmann::json;     // what write reads

namespace {

// Printed as the footer of the help, so it has to change together with what floatJson, Fields and
// write accept. The 16 MB in it is plain text, not computed from kMaxInputBytes.
constexpr const char* kFormatHelp = R"(
The JSON has one key per field of the file's root class, in the file's order.
GameState.Gd: PlayerGold ... BestTime, with CarsList and envioronmentList as
arrays of objects (the fields of PlayerCar / PlayerEnvironment) and StarsList as
an array of integers. Promodata.Gd: {"PromoListList": [{"Id": 1, "gameLink":
"...", "isPromoClicked": false}, ...]}. Floats are printed in their shortest
form that reads back to the same value; a float that is not a number prints as
"NaN", "Infinity" or "-Infinity", and write accepts those texts. write needs
every field, refuses fields it does not know and keys given twice, and picks
the file's kind from the JSON (a PromoListList key means the promotion file).
Its input is at most 16 MB, the size of the largest save file the game reads.
On any error nothing is written and the exit status is 1.
)";

// Far above the JSON of any profile the game writes (a 10,000-level profile
// shows as about 150 KB).
constexpr std::size_t kMaxInputBytes = nrbf::Limits{}.maxBytes;

// Carries every refusal found here, of the input as well as of reading or saving the file, up to
// main, which prints its text and returns 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- record -> JSON ----

// The float's shortest text that reads back as the same float, as a double
// (which prints as the same text).
double shortestAsDouble(float f) {
  // A sign, nine digits, a point and a four-character exponent make 15 characters, so the shortest
  // form of a float fits.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // to_chars ends its text with no zero byte, hence the string built up to r.ptr. Going through
  // text makes 0.1f the double 0.1; a plain cast would print as 0.10000000149011612.
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// JSON has no number for NaN or the infinities, and nlohmann would dump them as null, which the
// float reader in Fields refuses; the three texts it accepts stand in for them.
Json floatJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return shortestAsDouble(f);
}

// The float that floatJson prints as d. Rounding d to float gives it for
// every float but two (+-7.038531e-26), whose double rounds to a neighbour.
float floatFromDouble(double d) {
  // The caller has to keep d within the float range, as Fields does, before it is narrowed here.
  const float f = static_cast<float>(d);
  if (shortestAsDouble(f) == d) return f;
  // The double may have rounded one step to either side of the float it came from, so both
  // neighbours are tried for an exact match.
  for (float g : {std::nextafter(f, -HUGE_VALF), std::nextafter(f, HUGE_VALF)})
    if (shortestAsDouble(g) == d) return g;
  // No float prints as d, as with a number typed by hand: 16777217 rounds to 16777216, whose text
  // differs, and the neighbours 16777215 and 16777218 do not match either, so the nearest float
  // stands.
  return f;
}

// The keys must be the ones profileFromJson asks for, since it refuses missing and unknown fields:
// a field added to one has to be added to the other, or the output of show can no longer be
// written back.
Json profileJson(const PlayerDataSerializeable& p) {
  Json cars = Json::array();
  for (const PlayerCar& c : p.CarsList) {
    // nlohmann turns a list of pairs that each start with a text into an object, so each car
    // becomes one object with its keys in this order.
    cars.push_back({{"ID", c.ID},
                    {"UnlockPrice", c.UnlockPrice},
                    {"UpgradePrice", c.UpgradePrice},
                    {"UpgradeLevel", c.UpgradeLevel},
                    {"Speed", floatJson(c.Speed)},
                    {"Acceleration", floatJson(c.Acceleration)},
                    {"Control", floatJson(c.Control)},
                    {"N2O", floatJson(c.N2O)},
                    {"isLocked", c.isLocked},
                    {"isFullyUpgraded", c.isFullyUpgraded}});
  }
  Json environments = Json::array();
  for (const PlayerEnvironment& e : p.envioronmentList)
    environments.push_back({{"ID", e.ID}, {"UnlockPrice", e.UnlockPrice}, {"isLocked", e.isLocked}});
  // Starts as null and becomes an object at the first key; ordered_json keeps the keys in the
  // order they are assigned below.
  Json j;
  j["PlayerGold"] = p.PlayerGold;
  j["PlayerCash"] = p.PlayerCash;
  j["Rank"] = p.Rank;
  j["xpoints"] = p.xpoints;
  j["CarsList"] = std::move(cars);
  j["StarsList"] = p.StarsList;
  j["envioronmentList"] = std::move(environments);
  j["CurrentSelectedVehicle"] = p.CurrentSelectedVehicle;
  j["CurrentMode"] = p.CurrentMode;
  j["CurrentEnvironment"] = p.CurrentEnvironment;
  j["SelectedControl"] = p.SelectedControl;
  j["isSoundOn"] = p.isSoundOn;
  j["isPromoClicked"] = p.isPromoClicked;
  j["currentSelectLevel"] = p.currentSelectLevel;
  j["isRateUSDone"] = p.isRateUSDone;
  j["isNotFirstTime"] = p.isNotFirstTime;
  j["isRemoveAds"] = p.isRemoveAds;
  j["LastUnlockedLevel"] = p.LastUnlockedLevel;
  j["LastUnlockedRaceModeLevel"] = p.LastUnlockedRaceModeLevel;
  j["currentSelectRaceModeLevel"] = p.currentSelectRaceModeLevel;
  j["BestTime"] = floatJson(p.BestTime);
  return j;
}

Json promoJson(const PromoDataSrialized& p) {
  Json entries = Json::array();
  for (const auto& e : p.PromoListList)
    entries.push_back({{"Id", e.Id}, {"gameLink", e.gameLink}, {"isPromoClicked", e.isPromoClicked}});
  Json j;
  // Set even when the list is empty, because write tells promotion data from a profile by this key
  // alone.
  j["PromoListList"] = std::move(entries);
  return j;
}

// ---- JSON -> record ----

std::int32_t int32Value(const InputJson& v, const std::string& where) {
  // The parser stores numbers without a minus sign as unsigned. They are compared as such, because
  // 18446744073709551615 read as signed would become -1 and pass. 4294967295 is refused,
  // -2147483648 accepted, and 1.0 refused as it is not an integer.
  bool fits = v.is_number_integer() &&
              (v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                                      : v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                            v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
  if (!fits) throw InputError(where + "expected a 32-bit integer, found " + v.dump());
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

// One JSON object: each field is read once; missing and unknown fields are errors.
class Fields {
 public:
  // Keeps a reference to j, which must outlive this object. The path is empty for the root and,
  // say, CarsList[2] for an element, so that errors read "CarsList[2].Speed: missing field".
  Fields(const InputJson& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw InputError(where() + "expected an object");
  }

  // The type of the record's member picks the overload, and with it the check the JSON value has
  // to pass.
  void get(const char* key, std::int32_t& out) { out = int32Value(take(key), field(key)); }

  void get(const char* key, bool& out) {
    const InputJson& v = take(key);
    if (!v.is_boolean()) throw InputError(field(key) + "expected true or false, found " + v.dump());
    out = v.get<bool>();
  }

  void get(const char* key, float& out) {
    const InputJson& v = take(key);
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
      else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
      else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
      else throw InputError(field(key) + "expected a number, \"NaN\", \"Infinity\" or \"-Infinity\", found " + v.dump());
      return;
    }
    if (!v.is_number()) throw InputError(field(key) + "expected a number, found " + v.dump());
    // Whole numbers such as 100 are accepted too. The largest float prints as 3.4028235e+38, which
    // as a double lies slightly above that float, so the bound is the halfway point to 2^128 and
    // not the float's own value.
    double d = v.get<double>();
    // Up to half an ulp above the largest float still rounds to it.
    if (std::fabs(d) >= 0x1.ffffffp+127)
      throw InputError(field(key) + v.dump() + " does not fit a 32-bit float");
    out = floatFromDouble(d);
  }

  void get(const char* key, std::string& out) {
    const InputJson& v = take(key);
    if (!v.is_string()) throw InputError(field(key) + "expected a text, found " + v.dump());
    out = v.get<std::string>();
  }

  // The error names only the type found, as dumping the value could put a whole nested object into
  // the message. The reference returned points into the parsed JSON.
  const InputJson& array(const char* key) {
    const InputJson& v = take(key);
    if (!v.is_array()) throw InputError(field(key) + "expected an array, found " + v.type_name());
    return v;
  }

  // Has no closing colon, because Fields adds its own; a caller that passes the result to
  // int32Value appends ": " itself.
  std::string element(const char* key, std::size_t i) const {
    return (path_.empty() ? "" : path_ + ".") + key + "[" + std::to_string(i) + "]";
  }

  // Call it after the last get or array: a key not asked for by then counts as unknown.
  void done() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!taken_.count(it.key())) throw InputError(field(it.key().c_str()) + "unknown field");
  }

 private:
  std::string where() const { return path_.empty() ? "" : path_ + ": "; }
  std::string field(const char* key) const { return (path_.empty() ? "" : path_ + ".") + key + ": "; }

  // Every lookup goes through here, which is what lets done find the keys left over. A key holding
  // null is present and fails the caller's type check instead.
  const InputJson& take(const char* key) {
    auto it = j_.find(key);
    if (it == j_.end()) throw InputError(field(key) + "missing field");
    taken_.insert(key);
    return *it;
  }

  const InputJson& j_;
  std::string path_;
  std::set<std::string> taken_;
};

// Fields are found by name, so the input may list them in any order; the order of the calls only
// decides which error is reported first.
PlayerDataSerializeable profileFromJson(const InputJson& j) {
  PlayerDataSerializeable p;
  Fields f(j, "");
  f.get("PlayerGold", p.PlayerGold);
  f.get("PlayerCash", p.PlayerCash);
  f.get("Rank", p.Rank);
  f.get("xpoints", p.xpoints);
  const InputJson& cars = f.array("CarsList");
  for (std::size_t i = 0; i < cars.size(); ++i) {
    Fields c(cars[i], f.element("CarsList", i));
    // The reference holds until the next emplace_back may move the list, so each car is filled
    // completely within its own pass.
    PlayerCar& car = p.CarsList.emplace_back();
    c.get("ID", car.ID);
    c.get("UnlockPrice", car.UnlockPrice);
    c.get("UpgradePrice", car.UpgradePrice);
    c.get("UpgradeLevel", car.UpgradeLevel);
    c.get("Speed", car.Speed);
    c.get("Acceleration", car.Acceleration);
    c.get("Control", car.Control);
    c.get("N2O", car.N2O);
    c.get("isLocked", car.isLocked);
    c.get("isFullyUpgraded", car.isFullyUpgraded);
    c.done();
  }
  const InputJson& stars = f.array("StarsList");
  for (std::size_t i = 0; i < stars.size(); ++i)
    p.StarsList.push_back(int32Value(stars[i], f.element("StarsList", i) + ": "));
  const InputJson& environments = f.array("envioronmentList");
  for (std::size_t i = 0; i < environments.size(); ++i) {
    Fields e(environments[i], f.element("envioronmentList", i));
    PlayerEnvironment& env = p.envioronmentList.emplace_back();
    e.get("ID", env.ID);
    e.get("UnlockPrice", env.UnlockPrice);
    e.get("isLocked", env.isLocked);
    e.done();
  }
  f.get("CurrentSelectedVehicle", p.CurrentSelectedVehicle);
  f.get("CurrentMode", p.CurrentMode);
  f.get("CurrentEnvironment", p.CurrentEnvironment);
  f.get("SelectedControl", p.SelectedControl);
  f.get("isSoundOn", p.isSoundOn);
  f.get("isPromoClicked", p.isPromoClicked);
  f.get("currentSelectLevel", p.currentSelectLevel);
  f.get("isRateUSDone", p.isRateUSDone);
  f.get("isNotFirstTime", p.isNotFirstTime);
  f.get("isRemoveAds", p.isRemoveAds);
  f.get("LastUnlockedLevel", p.LastUnlockedLevel);
  f.get("LastUnlockedRaceModeLevel", p.LastUnlockedRaceModeLevel);
  f.get("currentSelectRaceModeLevel", p.currentSelectRaceModeLevel);
  f.get("BestTime", p.BestTime);
  f.done();
  return p;
}

PromoDataSrialized promoFromJson(const InputJson& j) {
  PromoDataSrialized p;
  Fields f(j, "");
  const InputJson& entries = f.array("PromoListList");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Fields e(entries[i], f.element("PromoListList", i));
    auto& entry = p.PromoListList.emplace_back();
    e.get("Id", entry.Id);
    e.get("gameLink", entry.gameLink);
    e.get("isPromoClicked", entry.isPromoClicked);
    e.done();
  }
  f.done();
  return p;
}

// ---- commands ----

int show(const std::string& path) {
  std::string bytes;
  if (auto r = kv::readWholeFile(path, bytes, nrbf::Limits{}.maxBytes); !r) throw InputError(r.error);
  // With both schemas merged, one read can find the root class of either kind of file; the
  // matching decoder then works from the bytes again.
  nrbf::Schema schema = profileSchema();
  schema.merge(promoSchema());
  const nrbf::Graph g = nrbf::read(bytes, schema);
  const nrbf::Object& root = g.objects[g.root];
  // classInfo is looked at only for a class object; an empty name marks any other root and leads
  // to the error below.
  const std::string rootClass = root.kind == nrbf::Object::Kind::Class ? root.classInfo->name : "";
  Json j;
  if (rootClass == "PlayerDataSerializeable") {
    j = profileJson(decodeProfile(bytes));
  } else if (rootClass == "PromoDataSrialized") {
    j = promoJson(decodePromo(bytes));
  } else {
    throw nrbf::Error(root.offset, "the root object is " + (rootClass.empty() ? std::string("not a class object")
                                                                               : "of class " + rootClass) +
                                       ", neither a profile nor promotion data");
  }
  // The whole text is built before any of it is printed, and dump throws on text that is not valid
  // UTF-8, so such a failure leaves standard output empty.
  std::cout << j.dump(2) << '\n';
  return 0;
}

// Standard input, refused once it runs past the limit.
std::string readInput() {
  std::string text;
  char buf[1 << 16];
  // The last read usually comes up short and fails the stream, yet still delivers bytes. Of
  // 100,000 bytes the first pass takes 65,536 and the second 34,464, which gcount keeps from being
  // lost.
  while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > kMaxInputBytes)
      throw InputError("standard input is larger than a profile can be (" + std::to_string(kMaxInputBytes >> 20) +
                       " MB at most)");
  }
  if (std::cin.bad()) throw InputError("standard input cannot be read");
  return text;
}

int write(const std::string& path) {
  // As strict as the designer data: a key given twice is an error, not the
  // last one winning.
  InputJson j;
  std::string error;
  if (!content::parseDesignerText(readInput(), "standard input", j, error)) throw InputError(error);
  if (!j.is_object()) throw InputError("expected a JSON object on standard input");
  kv::Log log;
  log.setLevel(kv::LogLevel::Off);  // the failure is reported below
  // The file's directory is a game's data directory as far as we know: take
  // its lock (a game running there holds it, and we stop), then clear what an
  // interrupted write left, as the game does when it loads.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // Held until write returns, so it covers both the cleanup and the save. A bare file name has no
  // parent path and means the current directory.
  const kv::DirectoryLock lock(parent.empty() ? std::string(".") : parent.string());
  kv::removeStaleTemporaries(path);
  kv::FileResult saved;
  // An object without this key is taken for a profile, so a misspelt one is reported as a missing
  // PlayerGold. The record is converted before save is entered, so a bad field throws while the
  // target is still untouched.
  if (j.contains("PromoListList")) {
    saved = PromoFile(log).save(path, promoFromJson(j));
  } else {
    saved = ProfileFile(log).save(path, profileFromJson(j));
  }
  // save reports failure in its result and not by throwing; this turns it into the error that main
  // prints.
  if (!saved) throw InputError(saved.error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows or writes Korvath's save files (GameState.Gd, Promodata.Gd) as JSON."};
  app.footer(kFormatHelp);
  // Exactly one subcommand has to be given, which is why main can take "not show" to mean write.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("korvath-profile ") + KORVATH_VERSION, "Print the version and exit");
  std::string file;
  auto* showCmd = app.add_subcommand("show", "Print FILE as JSON on standard output");
  showCmd->add_option("FILE", file, "GameState.Gd or Promodata.Gd")->required();
  auto* writeCmd = app.add_subcommand("write", "Read JSON from standard input and replace FILE atomically");
  writeCmd->add_option("FILE", file, "the file to write")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, so this path ends successful calls as well as
    // bad command lines.
    return cli::finishParse(app, e, "korvath-profile");
  }
  try {
    return showCmd->parsed() ? show(file) : write(file);
  } catch (const std::exception& e) {
    std::cerr << "korvath-profile: " << file << ": " << e.what() << '\n';
    return 1;
  }
}
