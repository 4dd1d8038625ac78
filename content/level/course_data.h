#pragma once
// The designer's description of the level scene's courses, read from
// content/data/levels/:
//   free.json     {"course": {...}}            the free-drive course
//   career.json   {"levels": [{...}, ...]}     career levels, entry n is level n
//   mega.json     {"levels": [{...}, ...]}     mega-ramp levels
//   vehicles.json {"vehicles": [{...}, ...]}   looks and tunings of the vehicle templates
// A course is built of boxes and wedge ramps placed in its own space (y up,
// headings in degrees about y, 0 = +z). Every field is checked; a malformed
// or inconsistent file stops the scene with a CourseDataError naming the
// file, the entry and what is wrong.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace content::level {

class CourseDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Pose {
  kv::Vec3 pos;
  float heading = 0;
};

struct CameraShot {
  kv::Vec3 pos;
  kv::Vec3 lookAt;
};

// Surface looks: "base" (the courses' shared ground material), "road",
// "ramp" (the ramp material: mega-ramp material in mega levels), "wall",
// "deco".
struct Block {
  kv::Vec3 pos;   // centre
  kv::Vec3 size;  // width (x), height (y), length (z) before rotation
  float heading = 0, pitch = 0, roll = 0;
  std::string look = "base";
};

// A vehicle placed on the course, ready to be taken over (starts hidden).
struct ParkedVehicle {
  int vehicle = 1;  // 1-based template
  Pose at;
};

// A wedge that rises from its low edge (pos, on the ground) over `length`
// along its heading to `height` at the far edge.
struct Ramp {
  kv::Vec3 pos;
  float heading = 0;
  float width = 8, length = 10, height = 3;
  std::string look = "ramp";
  bool stunt = false;        // carries the ramp controller and its trigger volume
  bool finishPoint = false;  // reaching it wins the level
  std::vector<ParkedVehicle> takeOver;  // a vehicle switcher ramp when not empty
  std::vector<Block> secondaryVolumes;  // extra trigger volumes of the ramp
};

struct Checkpoint {
  kv::Vec3 pos;  // centre of the gate on the road
  float heading = 0;
  float width = 10;  // box gate width; a sphere of radius width / 2 when `sphere`
  bool sphere = false;
};

struct Volume {
  kv::Vec3 pos;
  kv::Vec3 size;
  float heading = 0;
};

struct Switcher {
  Volume volume;
  ParkedVehicle vehicle;
};

struct Opponent {
  int vehicle = 1;
  Pose start;
};

struct LapRace {
  int laps = 2;
  Volume line;      // the finish line (crossing it while not valid explodes)
  Volume counter;   // the lap-counting volume just past the line
  Volume checker;   // the approach checker before the line
  // Gates round the lap, in driving order, each standing on the road facing
  // along the lap; a reset puts the car at the foot of the last one passed.
  std::vector<Volume> sectors;
  Block hurdle;     // barrier removed when the approach is made correctly
  kv::Vec3 cylinder;  // start marker hidden after standing on the line
  std::vector<Opponent> opponents;
  std::vector<kv::Vec3> opponentPath;  // the opponents' waypoints, one lap
  kv::Vec3 explosion;  // centre of the finish-line explosion effect
};

struct RoutePoint {
  kv::Vec3 pos;
  float speed = 20;  // target speed at this point, m/s
};

enum class Mission { Open, Timed, Survival };

// How a survival mission is rated: the least health left, in percent, for
// three stars and for two (less earns one).
struct HealthStars {
  float three = 70;
  float two = 40;
};
// How a course ends: its last checkpoint; finish volumes after a finish ramp;
// the laps of a lap race (with a finish ramp on the lap); or, for survival
// missions, only the clock.
enum class FinishKind { Checkpoint, Volume, Laps, None };

struct Course {
  std::string id;    // "career 3", for messages
  std::string name;  // shown on the mission briefing
  std::string briefing;
  Mission mission = Mission::Open;
  float time = 120;  // budget, seconds
  std::optional<HealthStars> healthStars;  // survival missions only, where they are required
  Pose start;
  float fallBelow = -3;  // falling under this height shows the reset prompt
  std::optional<Volume> startGate;
  std::optional<CameraShot> storyCamera;
  std::vector<CameraShot> introCameras;
  std::vector<Block> blocks;
  std::vector<Ramp> ramps;
  std::vector<Checkpoint> checkpoints;
  FinishKind finish = FinishKind::Checkpoint;
  std::vector<Volume> finishVolumes;
  std::vector<kv::Vec3> healthKits;
  std::vector<Switcher> switchers;
  std::vector<Volume> cameraZones;
  std::optional<LapRace> lapRace;
  std::vector<RoutePoint> route;  // the autopilot's line from start to finish
};

// One vehicle template: its look and its tuning for the car-physics package.
struct VehicleLook {
  std::string name;
  kv::Color color;
  float mass = 1200;          // kg
  kv::Vec3 size{1.9f, 1.35f, 4.2f};  // width, height, length
  float wheelRadius = 0.36f;
  float torque = 2800;        // N·m at the driven wheels
  float topSpeed = 33;        // m/s
  float nitroTopSpeed = 42;   // m/s
  float grip = 1;
  float steerAngle = 36;      // degrees at low speed
  std::string drive = "all";  // "front", "rear" or "all"
  std::string body = "hatch";  // the model's shape: "hatch", "coupe", "buggy", "pickup" or "gt"
};

struct LevelScene {
  Course free;
  std::vector<Course> career;
  std::vector<Course> mega;
  std::vector<VehicleLook> vehicles;
};

// Reads the four files from dir (a content folder's levels/).
LevelScene loadLevelScene(const std::string& dir);

// One file's text; `file` names it in messages.
Course parseFreeCourse(std::string_view text, const std::string& file);
std::vector<Course> parseCourses(std::string_view text, const std::string& file, const std::string& kind);
std::vector<VehicleLook> parseVehicleLooks(std::string_view text, const std::string& file);

// Cross-checks a course against the vehicle count (take-over vehicles,
// opponents) and its own rules (a finish that exists, a route that ends).
void checkCourse(const Course& c, int vehicleCount, const std::string& file);

}  // namespace content::level
