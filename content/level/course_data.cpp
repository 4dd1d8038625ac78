/*
 * Turns the JSON text of the level files into Course and VehicleLook values and throws a
 * CourseDataError at the first thing that does not fit. Entry wraps one JSON object and gives
 * typed, range-checked reads; the read functions build on it and call each other for nested parts,
 * passing down a "where" text that grows into the error message. That pass judges values inside
 * one entry. checkCourse then judges a finished Course as a whole, against the number of vehicles
 * and its own finish and mission. loadLevelScene runs both passes and has to read the vehicles
 * first, because checkCourse needs their count.
 */
#include "content/level/course_data.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "content/designer_file.h"
#include "content/strict_entry.h"

using nlohmann::json;

namespace content::level {
namespace {

// Typed readers over one JSON object. A reader without a fallback makes its key required; the
// overload with a fallback makes it optional. Errors go through fail(), which has to throw:
// oneOf() has no return after it, and the other readers carry on as if the value were good.
class Entry : public content::StrictEntry<CourseDataError> {
 public:
  using StrictEntry::StrictEntry;

  // The range is tested on the double, before narrowing, so a value too big for a float is refused
  // instead of being converted.
  float number(const char* key, float min, float max) {
    const json& v = take(key);
    if (!v.is_number()) fail(quote(key) + " must be a number");
    const double d = v.get<double>();
    // NaN is neither below min nor above max, so the two comparisons alone would let it through.
    if (!std::isfinite(d) || d < min || d > max)
      fail(quote(key) + " is " + v.dump() + ", expected " + num(min) + " to " + num(max));
    return static_cast<float>(d);
  }
  // The fallback is returned as it is, without the range test, so callers must pass one that
  // already fits.
  float number(const char* key, float min, float max, float fallback) {
    return has(key) ? number(key, min, max) : fallback;
  }
  int integer(const char* key, int min, int max) {
    const json& v = take(key);
    // The JSON type decides here, not the value: 3 is accepted, while 3.0 is stored as a
    // floating-point number and refused.
    if (!v.is_number_integer()) fail(quote(key) + " must be a whole number");
    // Compared as long long so that a number beyond the int range is refused rather than wrapped
    // into it by the cast below.
    const long long n = v.get<long long>();
    if (n < min || n > max)
      fail(quote(key) + " is " + v.dump() + ", expected " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(n);
  }
  int integer(const char* key, int min, int max, int fallback) { return has(key) ? integer(key, min, max) : fallback; }
  bool flag(const char* key, bool fallback) {
    if (!has(key)) return fallback;
    const json& v = take(key);
    if (!v.is_boolean()) fail(quote(key) + " must be true or false");
    return v.get<bool>();
  }
  std::string text(const char* key) {
    const json& v = take(key);
    if (!v.is_string()) fail(quote(key) + " must be a text");
    return v.get<std::string>();
  }
  std::string text(const char* key, const std::string& fallback) { return has(key) ? text(key) : fallback; }
  // Returns the text if it is in the allowed list. The fallback goes through the same search, so a
  // default missing from the list would fail for every entry that omits the key.
  std::string oneOf(const char* key, std::initializer_list<const char*> allowed, const char* fallback) {
    std::string v = has(key) ? text(key) : std::string(fallback);
    std::string list;
    for (const char* a : allowed) {
      if (v == a) return v;
      // Collects the names passed over so far; when no name matches, the loop has seen them all
      // and the message shows the full list, such as "front, rear, all".
      list += std::string(list.empty() ? "" : ", ") + a;
    }
    fail(quote(key) + " is \"" + v + "\", expected one of " + list);
  }
  // The limit applies to each component on its own and to both signs: with the default, 5000 and
  // -5000 pass and 5000.5 does not.
  kv::Vec3 vec3(const char* key, float limit = 5000) {
    const json& v = take(key);
    if (!v.is_array() || v.size() != 3) fail(quote(key) + " must be [x, y, z]");
    float c[3];
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) fail(quote(key) + " must be [x, y, z] of numbers");
      const double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > limit) fail(quote(key) + " has " + v[i].dump() + ", out of range");
      c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2]};
  }
  // Goes through vec3() with a tighter limit of 2000, then refuses zero and negative extents, so
  // boxes and volumes built from it have no flat or inverted side.
  kv::Vec3 size3(const char* key) {
    kv::Vec3 s = vec3(key, 2000);
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) fail(quote(key) + " must be positive in every direction");
    return s;
  }
  // Parts run from 0 to 1, so a colour written on a 0 to 255 scale is refused as soon as a part
  // exceeds 1. Alpha is not read; it is fixed at 1.
  kv::Color color(const char* key) {
    const json& v = take(key);
    if (!v.is_array() || v.size() != 3) fail(quote(key) + " must be [r, g, b]");
    float c[3];
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
        fail(quote(key) + " must be [r, g, b] with each part 0 to 1");
      c[i] = v[i].get<float>();
    }
    return {c[0], c[1], c[2], 1};
  }
  // Hands out a reference into the parsed document, not a copy. The json value it came from has to
  // stay alive for as long as the caller walks the array.
  const json& array(const char* key) {
    const json& v = take(key);
    if (!v.is_array()) fail(quote(key) + " must be an array");
    return v;
  }
  // Returns nullptr when the key is absent, which callers treat as an empty list. A key that is
  // present but not an array still fails.
  const json* optionalArray(const char* key) { return has(key) ? &array(key) : nullptr; }
  const json& object(const char* key) {
    const json& v = take(key);
    if (!v.is_object()) fail(quote(key) + " must be an object");
    return v;
  }
  const json* optionalObject(const char* key) { return has(key) ? &object(key) : nullptr; }

 private:
  static std::string num(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
  }
};

// Names the i-th element for messages, counting from 1 as a designer would: index 0 of the ramps
// in "career level 3" becomes "career level 3, ramp 1".
std::string sub(const Entry& e, const std::string& what, std::size_t i) {
  return e.where() + ", " + what + " " + std::to_string(i + 1);
}

Pose readPose(const json& j, const std::string& where) {
  Entry e(j, where);
  Pose p;
  p.pos = e.vec3("pos");
  p.heading = e.number("heading", -360, 360, 0);
  e.done();
  return p;
}

CameraShot readShot(const json& j, const std::string& where) {
  Entry e(j, where);
  CameraShot s;
  s.pos = e.vec3("pos");
  s.lookAt = e.vec3("lookAt");
  e.done();
  // With both points in the same place the camera would have no direction to look in, so a
  // separation under 0.1 is refused.
  if (distance(s.pos, s.lookAt) < 0.1f) e.fail("'lookAt' must differ from 'pos'");
  return s;
}

// Blocks and ramps share these names, but both call sites list the five elements one by one. A
// sixth look has to be added there too, or it will be refused.
const char* const kLooks[] = {"base", "road", "ramp", "wall", "deco"};

Block readBlock(const json& j, const std::string& where) {
  Entry e(j, where);
  Block b;
  b.pos = e.vec3("pos");
  b.size = e.size3("size");
  b.heading = e.number("heading", -360, 360, 0);
  b.pitch = e.number("pitch", -80, 80, 0);
  b.roll = e.number("roll", -80, 80, 0);
  b.look = e.oneOf("look", {kLooks[0], kLooks[1], kLooks[2], kLooks[3], kLooks[4]}, "base");
  e.done();
  return b;
}

Volume readVolume(const json& j, const std::string& where) {
  Entry e(j, where);
  Volume v;
  v.pos = e.vec3("pos");
  v.size = e.size3("size");
  v.heading = e.number("heading", -360, 360, 0);
  e.done();
  return v;
}

// The limit of 100 is only a coarse bound, as the vehicle list is not known here. checkCourse
// later compares the number with the real count.
ParkedVehicle readParked(const json& j, const std::string& where) {
  Entry e(j, where);
  ParkedVehicle p;
  p.vehicle = e.integer("vehicle", 1, 100);
  p.at = readPose(e.object("at"), where + ", 'at'");
  e.done();
  return p;
}

Ramp readRamp(const json& j, const std::string& where) {
  Entry e(j, where);
  Ramp r;
  r.pos = e.vec3("pos");
  r.heading = e.number("heading", -360, 360, 0);
  // The struct's own initialisers serve as fallbacks, so a ramp without these keys is 8 wide, 10
  // long and 3 high, and the defaults live in one place only.
  r.width = e.number("width", 1, 200, r.width);
  r.length = e.number("length", 1, 500, r.length);
  r.height = e.number("height", 0.1f, 200, r.height);
  r.look = e.oneOf("look", {kLooks[0], kLooks[1], kLooks[2], kLooks[3], kLooks[4]}, "ramp");
  r.stunt = e.flag("stunt", false);
  r.finishPoint = e.flag("finishPoint", false);
  if (const json* list = e.optionalArray("takeOver"))
    for (std::size_t i = 0; i < list->size(); ++i) r.takeOver.push_back(readParked((*list)[i], sub(e, "take-over", i)));
  if (const json* list = e.optionalArray("secondaryVolumes"))
    for (std::size_t i = 0; i < list->size(); ++i)
      r.secondaryVolumes.push_back(readBlock((*list)[i], sub(e, "secondary volume", i)));
  e.done();
  // These extras belong to the ramp controller, which a ramp has only when stunt is set. Refusing
  // them here also means that a finishPoint seen by checkCourse is on a stunt ramp.
  if ((r.finishPoint || !r.takeOver.empty() || !r.secondaryVolumes.empty()) && !r.stunt)
    e.fail("a finish point, take-over or secondary volume needs \"stunt\": true");
  return r;
}

Checkpoint readCheckpoint(const json& j, const std::string& where) {
  Entry e(j, where);
  Checkpoint c;
  c.pos = e.vec3("pos");
  c.heading = e.number("heading", -360, 360, 0);
  // For a sphere this is the diameter, so the range of 2 to 100 gives a radius of 1 to 50.
  c.width = e.number("width", 2, 100, c.width);
  c.sphere = e.flag("sphere", false);
  e.done();
  return c;
}

// Reads the whole lap race. The line, counter, checker, hurdle, sectors and opponentPath are
// required; only the opponents may be left out, and the path is still demanded without them.
LapRace readLapRace(const json& j, const std::string& where) {
  Entry e(j, where);
  LapRace l;
  l.laps = e.integer("laps", 1, 20);
  l.line = readVolume(e.object("line"), where + ", 'line'");
  l.counter = readVolume(e.object("counter"), where + ", 'counter'");
  l.checker = readVolume(e.object("checker"), where + ", 'checker'");
  const json& sectors = e.array("sectors");
  for (std::size_t i = 0; i < sectors.size(); ++i) l.sectors.push_back(readVolume(sectors[i], sub(e, "sector", i)));
  if (l.sectors.empty()) e.fail("'sectors' needs at least one gate, or a lap could be counted without driving it");
  l.hurdle = readBlock(e.object("hurdle"), where + ", 'hurdle'");
  l.cylinder = e.vec3("cylinder");
  l.explosion = e.vec3("explosion");
  if (const json* list = e.optionalArray("opponents")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      Entry o((*list)[i], sub(e, "opponent", i));
      Opponent op;
      op.vehicle = o.integer("vehicle", 1, 100);
      op.start = readPose(o.object("start"), o.where() + ", 'start'");
      o.done();
      l.opponents.push_back(op);
    }
  }
  const json& path = e.array("opponentPath");
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Waypoints are bare [x, y, z] arrays, while vec3() reads from a key. Wrapping each one as
    // {"pos": [x, y, z]} lets it pass through the same checks and get its own name in messages.
    const json wrapped{{"pos", path[i]}};
    Entry p(wrapped, sub(e, "opponent waypoint", i));
    l.opponentPath.push_back(p.vec3("pos"));
  }
  e.done();
  // Two points would only give a line driven back and forth; three are the fewest that can go
  // round a lap.
  if (l.opponentPath.size() < 3) e.fail("'opponentPath' needs at least 3 waypoints");
  return l;
}

// Reads one course and fills in defaults, without asking whether its parts agree: a "laps" finish
// with no lapRace gets through here and is caught by checkCourse. Both passes are needed before
// the course is used.
Course readCourse(const json& j, const std::string& where) {
  Entry e(j, where);
  Course c;
  // A provisional id that still contains the file name; the parse functions replace it with the
  // short one.
  c.id = where;
  c.name = e.text("name");
  c.briefing = e.text("briefing", "");
  const std::string mission = e.oneOf("mission", {"open", "timed", "survival"}, "open");
  // oneOf() has already limited the text to three words, so the last branch can only mean "open".
  c.mission = mission == "timed" ? Mission::Timed : mission == "survival" ? Mission::Survival : Mission::Open;
  // Required for open missions as well, where 0 is accepted. checkCourse insists on more than 0
  // for the other two kinds.
  c.time = e.number("time", 0, 3600);
  if (const json* h = e.optionalObject("healthStars")) {
    Entry stars(*h, where + ", 'healthStars'");
    HealthStars hs;
    hs.three = stars.number("three", 0, 100);
    hs.two = stars.number("two", 0, 100);
    stars.done();
    // Equal values pass. With both at 50, whoever reaches the two-star mark has reached the
    // three-star mark too.
    if (hs.two > hs.three) stars.fail("'two' is above 'three'");
    c.healthStars = hs;
  }
  c.start = readPose(e.object("start"), where + ", 'start'");
  c.fallBelow = e.number("fallBelow", -100, 500, c.fallBelow);
  if (const json* g = e.optionalObject("startGate")) c.startGate = readVolume(*g, where + ", 'startGate'");
  if (const json* s = e.optionalObject("storyCamera")) c.storyCamera = readShot(*s, where + ", 'storyCamera'");
  if (const json* list = e.optionalArray("introCameras"))
    for (std::size_t i = 0; i < list->size(); ++i) c.introCameras.push_back(readShot((*list)[i], sub(e, "intro camera", i)));
  if (const json* list = e.optionalArray("blocks"))
    for (std::size_t i = 0; i < list->size(); ++i) c.blocks.push_back(readBlock((*list)[i], sub(e, "block", i)));
  if (const json* list = e.optionalArray("ramps"))
    for (std::size_t i = 0; i < list->size(); ++i) c.ramps.push_back(readRamp((*list)[i], sub(e, "ramp", i)));
  if (const json* list = e.optionalArray("checkpoints"))
    for (std::size_t i = 0; i < list->size(); ++i)
      c.checkpoints.push_back(readCheckpoint((*list)[i], sub(e, "checkpoint", i)));
  // Leaving the key out means "checkpoint", so a course with neither a finish nor any checkpoints
  // is refused later by checkCourse.
  const std::string finish = e.oneOf("finish", {"checkpoint", "volume", "laps", "none"}, "checkpoint");
  c.finish = finish == "checkpoint" ? FinishKind::Checkpoint
             : finish == "volume"   ? FinishKind::Volume
             : finish == "laps"     ? FinishKind::Laps
                                    : FinishKind::None;
  if (const json* list = e.optionalArray("finishVolumes"))
    for (std::size_t i = 0; i < list->size(); ++i)
      c.finishVolumes.push_back(readVolume((*list)[i], sub(e, "finish volume", i)));
  if (const json* list = e.optionalArray("healthKits"))
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The same wrapping as for opponent waypoints, since health kits are bare position arrays
      // too.
      const json wrapped{{"pos", (*list)[i]}};
      Entry k(wrapped, sub(e, "health kit", i));
      c.healthKits.push_back(k.vec3("pos"));
    }
  if (const json* list = e.optionalArray("switchers"))
    for (std::size_t i = 0; i < list->size(); ++i) {
      Entry s((*list)[i], sub(e, "switcher", i));
      Switcher sw;
      sw.volume = readVolume(s.object("volume"), s.where() + ", 'volume'");
      sw.vehicle = readParked(s.object("vehicle"), s.where() + ", 'vehicle'");
      s.done();
      c.switchers.push_back(sw);
    }
  if (const json* list = e.optionalArray("cameraZones"))
    for (std::size_t i = 0; i < list->size(); ++i) c.cameraZones.push_back(readVolume((*list)[i], sub(e, "camera zone", i)));
  if (const json* l = e.optionalObject("lapRace")) c.lapRace = readLapRace(*l, where + ", 'lapRace'");
  // The route is the one list a course must have; the others may be absent. A point without a
  // speed keeps the RoutePoint default of 20.
  const json& route = e.array("route");
  for (std::size_t i = 0; i < route.size(); ++i) {
    Entry r(route[i], sub(e, "route point", i));
    RoutePoint p;
    p.pos = r.vec3("pos");
    p.speed = r.number("speed", 1, 120, p.speed);
    r.done();
    c.route.push_back(p);
  }
  e.done();
  return c;
}

json parseJson(std::string_view text, const std::string& file) {
  return parseDesignerJson<CourseDataError>(text, file);
}

std::string readFile(const std::string& path) { return readDesignerFile<CourseDataError>(path); }

}  // namespace

// Throws at the first broken rule, so a course with several mistakes reports them one run at a
// time. It must run after parsing, with the size of the loaded vehicle list.
void checkCourse(const Course& c, int vehicleCount, const std::string& file) {
  auto fail = [&](const std::string& what) { throw CourseDataError(file + ": " + c.id + ": " + what); };
  // Vehicle numbers start at 1: with 6 vehicles, 1 to 6 pass, and 0 and 7 fail.
  auto checkVehicle = [&](int v, const std::string& who) {
    if (v < 1 || v > vehicleCount)
      fail(who + " names vehicle " + std::to_string(v) + ", but there are " + std::to_string(vehicleCount));
  };
  for (const Ramp& r : c.ramps)
    for (const ParkedVehicle& p : r.takeOver) checkVehicle(p.vehicle, "a take-over ramp");
  for (const Switcher& s : c.switchers) checkVehicle(s.vehicle.vehicle, "a switcher");
  bool finishRamp = false;
  // One finish ramp anywhere on the course is enough for the volume and laps cases below.
  for (const Ramp& r : c.ramps) finishRamp = finishRamp || r.finishPoint;
  switch (c.finish) {
    case FinishKind::Checkpoint:
      if (c.checkpoints.empty()) fail("\"finish\": \"checkpoint\" needs at least one checkpoint");
      break;
    case FinishKind::Volume:
      if (c.finishVolumes.empty()) fail("\"finish\": \"volume\" needs a finish volume");
      // Reaching the flags ends the attempt as it stands: only a finish ramp on the way makes it a win.
      if (!finishRamp) fail("\"finish\": \"volume\" needs a ramp with \"finishPoint\": true, or it can never be won");
      break;
    case FinishKind::Laps:
      if (!c.lapRace) fail("\"finish\": \"laps\" needs a 'lapRace'");
      // The fail() above throws when lapRace is absent, so it holds a value here. Opponents are
      // checked in this case only, which is enough because a lapRace with any other finish is
      // refused after the switch.
      for (const Opponent& o : c.lapRace->opponents) checkVehicle(o.vehicle, "an opponent");
      // Counting the last lap ends the attempt as it stands: a finish ramp on the lap makes it a win.
      if (!finishRamp) fail("\"finish\": \"laps\" needs a ramp with \"finishPoint\": true on the lap, or it can never be won");
      break;
    case FinishKind::None:
      // Without a finish only the clock can end the attempt, and that counts as an ending in
      // survival missions alone.
      if (c.mission != Mission::Survival) fail("a course without a finish must be a survival mission");
      break;
  }
  if (c.lapRace && c.finish != FinishKind::Laps) fail("a 'lapRace' needs \"finish\": \"laps\"");
  // Together with the next test this ties healthStars to survival in both directions, so a
  // survival mission that passed has its ratings set.
  if (c.mission == Mission::Survival && !c.healthStars)
    fail("a survival mission needs 'healthStars' (the health left for three and for two stars)");
  if (c.mission != Mission::Survival && c.healthStars) fail("'healthStars' rate survival missions only");
  if (c.mission != Mission::Open && c.time <= 0) fail("a timed or survival mission needs a positive 'time'");
  if (c.route.size() < 2) fail("the 'route' needs at least 2 points");
  // A start below this height would count as a fall at once. With the default of -3, a start at -3
  // passes and one at -4 does not.
  if (c.start.pos.y < c.fallBelow) fail("the start lies below 'fallBelow'");
  // The spawner reads a start marker exactly at the origin as no marker at all.
  if (c.start.pos == kv::Vec3{}) fail("the start must not be exactly at the origin");
}

Course parseFreeCourse(std::string_view text, const std::string& file) {
  json j = parseJson(text, file);
  Entry top(j, file);
  Course c = readCourse(top.object("course"), file + ": free course");
  top.done();
  // checkCourse puts the file name in front of the id itself, so keeping the longer id from
  // readCourse would print the file twice.
  c.id = "free course";
  return c;
}

std::vector<Course> parseCourses(std::string_view text, const std::string& file, const std::string& kind) {
  json j = parseJson(text, file);
  Entry top(j, file);
  const json& list = top.array("levels");
  // The list is a reference into j, so it can still be read after the top-level entry is finished.
  top.done();
  if (list.empty()) top.fail("'levels' is empty");
  std::vector<Course> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    out.push_back(readCourse(list[i], file + ": " + kind + " " + std::to_string(i + 1)));
    // The number comes from the position in the array: moving an entry in the file renumbers the
    // levels after it.
    out.back().id = kind + " " + std::to_string(i + 1);
  }
  return out;
}

// The order of entries matters: entry n becomes vehicle n, the number that take-overs, switchers
// and opponents refer to. Only drive and body may be left out; the other fields are required even
// though VehicleLook has defaults for them.
std::vector<VehicleLook> parseVehicleLooks(std::string_view text, const std::string& file) {
  json j = parseJson(text, file);
  Entry top(j, file);
  const json& list = top.array("vehicles");
  top.done();
  if (list.empty()) top.fail("'vehicles' is empty");
  std::vector<VehicleLook> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry e(list[i], file + ": vehicle " + std::to_string(i + 1));
    VehicleLook v;
    v.name = e.text("name");
    v.color = e.color("color");
    v.mass = e.number("mass", 300, 20000);
    v.size = e.size3("size");
    v.wheelRadius = e.number("wheelRadius", 0.2f, 1.5f);
    v.torque = e.number("torque", 100, 50000);
    v.topSpeed = e.number("topSpeed", 5, 150);
    v.nitroTopSpeed = e.number("nitroTopSpeed", 5, 200);
    v.grip = e.number("grip", 0.2f, 3);
    v.steerAngle = e.number("steerAngle", 5, 60);
    v.drive = e.oneOf("drive", {"front", "rear", "all"}, "all");
    v.body = e.oneOf("body", {"hatch", "coupe", "buggy", "pickup", "gt"}, "hatch");
    // Equal speeds are allowed, so a vehicle may gain no top speed from nitro, but it cannot be
    // made slower by it.
    if (v.nitroTopSpeed < v.topSpeed) e.fail("'nitroTopSpeed' is below 'topSpeed'");
    e.done();
    out.push_back(v);
  }
  return out;
}

// Loads the four files in turn and returns only if all of them pass; an exception from any file
// leaves the caller with no partial scene.
LevelScene loadLevelScene(const std::string& dir) {
  LevelScene scene;
  const std::string vehiclesFile = dir + "/vehicles.json";
  scene.vehicles = parseVehicleLooks(readFile(vehiclesFile), vehiclesFile);
  const int vehicles = static_cast<int>(scene.vehicles.size());
  const std::string freeFile = dir + "/free.json";
  scene.free = parseFreeCourse(readFile(freeFile), freeFile);
  checkCourse(scene.free, vehicles, freeFile);
  const std::string careerFile = dir + "/career.json";
  scene.career = parseCourses(readFile(careerFile), careerFile, "career level");
  for (const Course& c : scene.career) checkCourse(c, vehicles, careerFile);
  const std::string megaFile = dir + "/mega.json";
  scene.mega = parseCourses(readFile(megaFile), megaFile, "mega level");
  for (const Course& c : scene.mega) checkCourse(c, vehicles, megaFile);
  // Free drive reads the career list at the current level number (8 on a
  // fresh run), so the career list must reach that far.
  if (scene.career.size() < 8)
    throw CourseDataError(careerFile + ": has " + std::to_string(scene.career.size()) +
                          " levels; free drive needs at least 8");
  return scene;
}

}  // namespace content::level
