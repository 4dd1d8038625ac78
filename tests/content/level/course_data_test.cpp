// The level content files: the shipped courses load and keep the rules the
// scene relies on; a malformed file is refused with a message naming the
// file, the entry and what is wrong.
#include <gtest/gtest.h>

#include <set>

#include "content/level/course_data.h"
#include "content/level/level_scene.h"

using namespace content::level;

TEST(LevelContent, ShippedCoursesLoad) {
  const LevelScene scene = content::loadLevelContent();
  EXPECT_EQ(scene.career.size(), 15u);
  EXPECT_EQ(scene.mega.size(), 10u);
  EXPECT_EQ(scene.vehicles.size(), 5u);
  // Every mechanism of the level scene appears somewhere.
  std::set<std::string> seen;
  // Adds what one course uses to `seen`. A mechanism is found if a single course has it, so
  // removing the last course that uses one fails the test.
  auto note = [&](const Course& c) {
    if (c.mission == Mission::Timed) seen.insert("timed");
    if (c.mission == Mission::Survival) seen.insert("survival");
    if (c.storyCamera) seen.insert("story camera");
    if (!c.introCameras.empty()) seen.insert("intro cameras");
    if (c.lapRace) seen.insert("lap race");
    // `lapRace` may be unset, so it is tested before its opponents are looked at.
    if (c.lapRace && !c.lapRace->opponents.empty()) seen.insert("opponents");
    if (!c.finishVolumes.empty()) seen.insert("finish volume");
    if (!c.healthKits.empty()) seen.insert("health kit");
    if (!c.switchers.empty()) seen.insert("switcher volume");
    if (c.startGate) seen.insert("start gate");
    if (!c.cameraZones.empty()) seen.insert("camera zone");
    for (const Ramp& r : c.ramps) {
      if (r.finishPoint) seen.insert("finish ramp");
      if (!r.takeOver.empty()) seen.insert("switcher ramp");
      if (!r.secondaryVolumes.empty()) seen.insert("ramp volume");
    }
  };
  note(scene.free);
  for (const Course& c : scene.career) note(c);
  for (const Course& c : scene.mega) note(c);
  for (const char* m : {"timed", "survival", "story camera", "intro cameras", "lap race", "opponents", "finish volume",
                        "health kit", "switcher volume", "start gate", "camera zone", "finish ramp", "switcher ramp",
                        "ramp volume"})
    EXPECT_TRUE(seen.count(m)) << m;
}

namespace {

// A course that passes every check; cases break one thing at a time.
std::string course(const std::string& extra = "", const std::string& finish = R"("finish": "checkpoint")") {
  // `extra` is pasted straight before the closing brace, so it must bring its own leading comma,
  // as in `, "time2": 5`. `finish` replaces the whole field, name included, because adding a
  // second "finish" would be a different fault from the one under test.
  return R"({"name": "Test", "mission": "timed", "time": 60, "start": {"pos": [0, 0, 5]},
            "checkpoints": [{"pos": [0, 0, 50]}], "route": [{"pos": [0, 0, 20]}, {"pos": [0, 0, 50]}], )" +
         finish + extra + "}";
}

// Unlike course(), this is not valid by itself: with an empty `extra` it lacks 'healthStars', and
// one case relies on that.
std::string survival(const std::string& extra) {
  return R"({"name": "Arena", "mission": "survival", "time": 45, "start": {"pos": [0, 0, 5]},
            "route": [{"pos": [0, 0, 20]}, {"pos": [0, 0, 50]}], "finish": "none")" +
         extra + "}";
}

// Takes the text between the brackets, so two courses joined by a comma make a file with two
// entries.
std::string levels(const std::string& c) { return R"({"levels": [)" + c + "]}"; }

// Runs both stages, the parse and then the check of each course, and returns the first message. An
// empty string means the text was accepted. Other exception types are not caught here and fail the
// test.
std::string failure(const std::string& text) {
  try {
    // The 5 is the number of vehicles a take-over ramp may name, which is why the case with
    // vehicle 9 expects "but there are 5".
    for (const Course& c : parseCourses(text, "career.json", "career level")) checkCourse(c, 5, "career.json");
  } catch (const CourseDataError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(LevelContent, AValidCourseParses) {
  EXPECT_EQ(failure(levels(course())), "");
  const auto parsed = parseCourses(levels(course()), "career.json", "career level");
  ASSERT_EQ(parsed.size(), 1u);
  // The id is the kind passed to parseCourses plus the entry's place, counted from 1. The messages
  // name entries in the same way.
  EXPECT_EQ(parsed[0].id, "career level 1");
  EXPECT_EQ(parsed[0].mission, Mission::Timed);
  // The text gives this point no speed, so 20 is the default.
  EXPECT_FLOAT_EQ(parsed[0].route[0].speed, 20);
}

// Most cases start from a valid course and add or change one thing, so that no other fault can be
// reported first. The 'colour' case puts a good course in front and expects "career level 2",
// which shows that the place is counted and not fixed.
TEST(LevelContent, FaultsNameTheFileTheEntryAndTheProblem) {
  struct Case {
    std::string text;
    std::string expect;  // a fragment of the message
  } cases[] = {
      {"{\"levels\": [", "career.json: not valid JSON"},
      {R"({"levels": []})", "career.json: 'levels' is empty"},
      {levels(course() + ", " + course(", \"colour\": 1")), "career.json: career level 2: unknown field 'colour'"},
      {levels(R"({"name": "x", "time": 1, "start": {"pos": [1, 0, 1]}})"), "career level 1: missing field 'route'"},
      {levels(course(R"(, "time2": 5)")), "unknown field 'time2'"},
      {levels(R"({"name": "x", "time": -4, "start": {"pos": [1,0,1]}, "route": []})"), "'time' is -4, expected 0 to 3600"},
      {levels(course(R"(, "ramps": [{"pos": [0, 0, 30], "takeOver": [{"vehicle": 9, "at": {"pos": [0,0,40]}}], "stunt": true}])")),
       "career level 1: a take-over ramp names vehicle 9, but there are 5"},
      {levels(course(R"(, "ramps": [{"pos": [0, 0, 30], "finishPoint": true}])")),
       "ramp 1: a finish point, take-over or secondary volume needs \"stunt\": true"},
      {levels(course(R"(, "finishVolumes": [{"pos": [0, 0, 90], "size": [10, 5, 4]}])", R"("finish": "volume")")),
       "needs a ramp with \"finishPoint\": true, or it can never be won"},
      {levels(course("", R"("finish": "laps")")), "\"finish\": \"laps\" needs a 'lapRace'"},
      {levels(course("", R"("finish": "none")")), "a course without a finish must be a survival mission"},
      {levels(course("", R"("finish": "flag")")), "'finish' is \"flag\", expected one of checkpoint, volume, laps, none"},
      {levels(course(R"(, "healthKits": [[0, 0]])")), "career level 1, health kit 1: 'pos' must be [x, y, z]"},
      {levels(R"({"name": "x", "time": 1, "start": {"pos": [0, 0, 0]}, "checkpoints": [{"pos": [0,0,9]}],
                  "route": [{"pos": [0,0,1]}, {"pos": [0,0,9]}]})"),
       "the start must not be exactly at the origin"},
      {levels(course(R"(, "fallBelow": 10)")), "the start lies below 'fallBelow'"},
      {levels(course(R"(, "blocks": [{"pos": [0, 0, 9], "size": [1, 0, 1]}])")),
       "block 1: 'size' must be positive in every direction"},
      {levels(survival("")), "a survival mission needs 'healthStars'"},
      {levels(survival(R"(, "healthStars": {"three": 40, "two": 70})")), "'healthStars': 'two' is above 'three'"},
      {levels(course(R"(, "healthStars": {"three": 70, "two": 40})")), "'healthStars' rate survival missions only"},
      {levels(course(R"(, "lapRace": {"laps": 2, "line": {"pos": [0, 3, 0], "size": [14, 6, 2]},
                       "counter": {"pos": [0, 3, 10], "size": [14, 6, 2]}, "checker": {"pos": [0, 3, -20], "size": [14, 6, 2]},
                       "sectors": [], "hurdle": {"pos": [0, 5, -10], "size": [14, 1, 1]}, "cylinder": [8, 0, 0],
                       "explosion": [10, 0, 4], "opponentPath": [[0, 0, 40], [40, 0, 40], [40, 0, 0]]})",
                     R"("finish": "laps")")),
       "'lapRace': 'sectors' needs at least one gate"},
  };
  for (const auto& c : cases) {
    const std::string message = failure(c.text);
    // A fault that is let through gives an empty message, in which no fragment can be found, so it
    // fails here too.
    EXPECT_NE(message.find(c.expect), std::string::npos) << "expected \"" << c.expect << "\" in \"" << message << "\"";
  }
}

TEST(LevelContent, VehicleLooksAreChecked) {
  const std::string good =
      R"({"vehicles": [{"name": "A", "color": [1, 0, 0], "mass": 1000, "size": [2, 1.3, 4], "wheelRadius": 0.35,
          "torque": 2000, "topSpeed": 30, "nitroTopSpeed": 40, "grip": 1, "steerAngle": 35}]})";
  EXPECT_EQ(parseVehicleLooks(good, "vehicles.json").size(), 1u);
  std::string slow = good;
  // 19 is the length of `"nitroTopSpeed": 40`. The new value 20 lies below the topSpeed of 30,
  // while the rest stays valid. A change to the text above must keep the two in step.
  slow.replace(slow.find("\"nitroTopSpeed\": 40"), 19, "\"nitroTopSpeed\": 20");
  try {
    parseVehicleLooks(slow, "vehicles.json");
    // Reached only if nothing was thrown; without it an accepted file would pass the test
    // silently.
    ADD_FAILURE() << "accepted";
  } catch (const CourseDataError& e) {
    // Compares the whole message, so any rewording has to be made here as well.
    EXPECT_STREQ(e.what(), "vehicles.json: vehicle 1: 'nitroTopSpeed' is below 'topSpeed'");
  }
}

TEST(LevelContent, MissingFilesAreNamed) {
  try {
    loadLevelScene("/nonexistent-korvath-levels");
    ADD_FAILURE() << "loaded";
  } catch (const CourseDataError& e) {
    // The folder does not exist, so whichever file is opened first gets named: this also fixes
    // that vehicles.json is read before the courses. The path appears twice, once as the prefix
    // and once in the reason.
    EXPECT_STREQ(e.what(),
                 "/nonexistent-korvath-levels/vehicles.json: cannot open /nonexistent-korvath-levels/vehicles.json: "
                 "No such file or directory");
  }
}
