// Our save files against Mono's binary formatter, both ways: the formatter's
// files load with every value intact, and the formatter reads ours back.
// NrbfInterop.cs (beside this file) is compiled with mcs when the tests run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/common/nrbf/mapping.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "tests/game/state/profile_fixtures.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// Checks the save codecs against Mono's binary formatter by passing files in both directions. The
// fixture compiles a C# helper for each test; helperRun feeds it a plain-text description on
// standard input, or has it print one for a file it has read. For each case the helper writes a
// file that our decoder must load, then our encoder writes one that the helper must describe with
// the expected text. The text builders therefore define a line format shared with the helper, and
// floats and strings travel as hex so that nothing is lost or misread.
std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// helper is started.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Walks the colon-separated directories in order and returns the first executable match, or an
// empty string if there is none. An unset PATH counts as empty, and empty entries are skipped.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Writes the float's bit pattern, so 1.0f becomes 3f800000 and no decimal rounding can hide a
// difference. The buffer holds eight digits and the terminator.
std::string hexBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", bits);
  return buf;
}

// An empty string becomes "-", so its field never vanishes from a line split at spaces; "id"
// becomes 6964.
std::string hexText(const std::string& s) {
  if (s.empty()) return "-";
  std::string out;
  char buf[3];
  // The byte has to be unsigned: a negative char would be widened to ffffffc3 for C3, and the
  // small buffer would keep only "ff".
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// The helper's text form of a profile; capacities as given (0: grown by adding).
std::string profileText(const PlayerDataSerializeable& p, std::size_t carCap, std::size_t starCap, std::size_t envCap) {
  // The same text is the helper's input when it writes a file and the expected output when it
  // reads one, so the order and spelling of these lines must agree with the helper.
  std::ostringstream o;
  auto b = [](bool v) { return v ? 1 : 0; };
  o << "PlayerGold " << p.PlayerGold << "\nPlayerCash " << p.PlayerCash << "\nRank " << p.Rank << "\nxpoints "
    << p.xpoints << "\n";
  o << "CarsList capacity " << carCap << "\n";
  for (const PlayerCar& c : p.CarsList)
    o << "car " << c.ID << ' ' << c.UnlockPrice << ' ' << c.UpgradePrice << ' ' << c.UpgradeLevel << ' '
      << hexBits(c.Speed) << ' ' << hexBits(c.Acceleration) << ' ' << hexBits(c.Control) << ' ' << hexBits(c.N2O)
      << ' ' << b(c.isLocked) << ' ' << b(c.isFullyUpgraded) << "\n";
  o << "StarsList capacity " << starCap << "\n";
  for (std::int32_t s : p.StarsList) o << "star " << s << "\n";
  o << "envioronmentList capacity " << envCap << "\n";
  for (const PlayerEnvironment& e : p.envioronmentList)
    o << "env " << e.ID << ' ' << e.UnlockPrice << ' ' << b(e.isLocked) << "\n";
  o << "CurrentSelectedVehicle " << p.CurrentSelectedVehicle << "\nCurrentMode " << p.CurrentMode
    << "\nCurrentEnvironment " << p.CurrentEnvironment << "\nSelectedControl " << p.SelectedControl << "\nisSoundOn "
    << b(p.isSoundOn) << "\nisPromoClicked " << b(p.isPromoClicked) << "\ncurrentSelectLevel " << p.currentSelectLevel
    << "\nisRateUSDone " << b(p.isRateUSDone) << "\nisNotFirstTime " << b(p.isNotFirstTime) << "\nisRemoveAds "
    << b(p.isRemoveAds) << "\nLastUnlockedLevel " << p.LastUnlockedLevel << "\nLastUnlockedRaceModeLevel "
    << p.LastUnlockedRaceModeLevel << "\ncurrentSelectRaceModeLevel " << p.currentSelectRaceModeLevel
    << "\nBestTime " << hexBits(p.BestTime) << "\n";
  return o.str();
}

// sameAs[i] >= 0 makes entry i reuse entry sameAs[i]'s string object.
std::string promoText(const PromoDataSrialized& p, std::size_t capacity, const std::vector<int>& sameAs = {}) {
  std::ostringstream o;
  o << "PromoListList capacity " << capacity << "\n";
  for (std::size_t i = 0; i < p.PromoListList.size(); ++i) {
    const auto& e = p.PromoListList[i];
    o << "entry " << e.Id << ' ' << (e.isPromoClicked ? 1 : 0) << ' ' << hexText(e.gameLink);
    // A list shorter than the entries is allowed and leaves the rest unshared. With {-1, -1, 0}
    // the third line ends in "same 0" and reuses the first entry's string object.
    if (i < sameAs.size() && sameAs[i] >= 0) o << " same " << sameAs[i];
    o << "\n";
  }
  return o.str();
}

// Finds the Mono tools and builds the helper before each test, and gives each test a temporary
// directory for the files exchanged.
class MonoInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    mono = onPath("mono");
    const std::string mcs = onPath("mcs");
    // The skip leaves SetUp at once and the test body does not run, so a machine without Mono
    // reports skipped tests and not failures.
    if (mono.empty() || mcs.empty())
      GTEST_SKIP() << "mcs and mono are not installed (Debian packages mono-mcs and mono-runtime); "
                      "the formatter interop tests cannot run";
    const char* src = std::getenv("KORVATH_TEST_SRC");
    ASSERT_NE(src, nullptr) << "KORVATH_TEST_SRC (the source tree) is not set; CTest sets it";
    helper = dir.file("Korvath.exe");
    // The assembly's name is the code library the save files record.
    const std::string cmd = "'" + mcs + "' -nologo -warnaserror -out:'" + helper + "' '" + src +
                            "/tests/game/interop/NrbfInterop.cs' > '" + dir.file("mcs.log") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << contents(dir.file("mcs.log"));
  }

  // Runs the helper; returns its standard output.
  std::string helperRun(const std::string& args, const std::string& input = "") {
    // Written even when there is no input, so a read run cannot pick up the description left by an
    // earlier write run.
    put(dir.file("in.txt"), input);
    const std::string cmd = "'" + mono + "' '" + helper + "' " + args + " < '" + dir.file("in.txt") + "' > '" +
                            dir.file("out.txt") + "' 2> '" + dir.file("err.txt") + "'";
    int status = std::system(cmd.c_str());
    // An EXPECT and not an ASSERT, because the ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(status, 0) << args << ": " << contents(dir.file("err.txt"));
    return contents(dir.file("out.txt"));
  }

  kv::test::TempDir dir;
  std::string mono, helper;
};

// Varies the values from entry to entry, so a shifted or swapped record would show. Fractions such
// as 50 + 1 / 7 have no exact float, which makes the bit comparison count.
PlayerDataSerializeable largeProfile(int vehicles = 40) {
  PlayerDataSerializeable p = profile_test::typicalProfile();
  p.CarsList.clear();
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, i * 1000, 500 + i, i % 6, 100 + i * 0.5f, 20.25f, 50 + i / 7.0f, 30, i > 1, i % 6 == 5});
  p.StarsList.clear();
  for (int i = 0; i < 400; ++i) p.StarsList.push_back(i % 4);
  return p;
}

TEST_F(MonoInterop, ProfilesCrossBothWays) {
  struct Case {
    const char* name;
    PlayerDataSerializeable profile;
    std::size_t carCap = 0, starCap = 0, envCap = 0;  // the formatter's list capacities; 0: grown by adding
  };
  PlayerDataSerializeable empty = profile_test::everyFieldSet();
  empty.CarsList.clear();
  empty.StarsList.clear();
  empty.envioronmentList.clear();
  const Case cases[] = {
      {"typical", profile_test::typicalProfile()},
      {"every field", profile_test::everyFieldSet()},
      {"empty lists", empty},
      {"capacity above size", profile_test::typicalProfile(), 32, 100, 3},
      // Lists made to their size, and two spare slots (two null records here).
      {"capacity equal to size", largeProfile(6), 6, 400, 3},
      {"two spare slots", largeProfile(6), 8, 1000, 5},
      {"large", largeProfile()},
      {"a run of 511 nulls", largeProfile(513)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayerDataSerializeable& p = c.profile;
    // The formatter's file loads with every value intact.
    const std::string theirs = dir.file("theirs.Gd");
    helperRun("write-profile '" + theirs + "'", profileText(p, c.carCap, c.starCap, c.envCap));
    const std::string theirBytes = contents(theirs);
    ASSERT_FALSE(theirBytes.empty());
    EXPECT_EQ(decodeProfile(theirBytes), p);
    // Read at known places whatever the capacities, not by the generic reader.
    EXPECT_EQ(decodeProfileDirect(theirBytes), p);
    // Ours is laid out exactly as the formatter lays out lists grown by adding.
    const std::string ours = encodeProfile(p);
    if (c.carCap == 0 && c.starCap == 0 && c.envCap == 0) {
      EXPECT_TRUE(ours == theirBytes);
    }
    // The formatter reads ours back with the same values and the runtime's capacities.
    put(dir.file("ours.Gd"), ours);
    EXPECT_EQ(helperRun("read-profile '" + dir.file("ours.Gd") + "'"),
              profileText(p, nrbf::listCapacity(p.CarsList.size()), nrbf::listCapacity(p.StarsList.size()),
                          nrbf::listCapacity(p.envioronmentList.size())));
  }
}

TEST_F(MonoInterop, PromotionFilesCrossBothWays) {
  const std::string link = "https://store.example/apps/details?id=com.example.ramp";
  const std::string unicode = "https://store.example/?id=caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x9A\x97";
  struct Case {
    const char* name;
    PromoDataSrialized promo;
    std::size_t capacity = 0;
    std::vector<int> sameAs = {};
    bool sameBytes = true;  // whether our file is byte for byte the formatter's
  };
  const Case cases[] = {
      {"distinct texts", {{{1, link, false}, {2, unicode, true}, {4, "", false}}}},
      // Mono leaves a gap in its ids after a reference to an earlier string
      // (ids need not be dense), so only the values are compared.
      {"shared and non-ASCII texts", {{{1, link, false}, {2, unicode, true}, {1, link, true}, {4, "", false}}}, 0,
       {-1, -1, 0, -1}, false},
      // Equal texts in two string objects: the formatter writes both, we write one.
      {"equal texts not shared", {{{1, link, false}, {2, link, false}}}, 0, {}, false},
      {"capacity above size", {{{1, link, false}, {2, unicode, false}, {3, link, true}}}, 10, {-1, -1, 0}, false},
      // Two spare slots: the formatter writes two null records where we write one run.
      {"two spare slots", {{{1, link, false}, {2, "", true}}}, 4, {}, false},
      {"empty list", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string theirs = dir.file("theirs.Gd");
    helperRun("write-promo '" + theirs + "'", promoText(c.promo, c.capacity, c.sameAs));
    const std::string theirBytes = contents(theirs);
    EXPECT_EQ(decodePromo(theirBytes), c.promo);
    // Plain ASCII links are read at known places whatever the capacity (others
    // are the generic reader's, which checks UTF-8).
    bool ascii = true;
    for (const auto& e : c.promo.PromoListList)
      for (unsigned char ch : e.gameLink) ascii = ascii && ch < 0x80;
    if (ascii) {
      EXPECT_EQ(decodePromoDirect(theirBytes), c.promo);
    }
    const std::string ours = encodePromo(c.promo);
    if (c.sameBytes) {
      EXPECT_TRUE(ours == theirBytes);
    }
    put(dir.file("ours.Gd"), ours);
    EXPECT_EQ(helperRun("read-promo '" + dir.file("ours.Gd") + "'"),
              promoText(c.promo, nrbf::listCapacity(c.promo.PromoListList.size())));
  }
}

}  // namespace
