#include "tests/content/level/key_driver.h"

#include <algorithm>
#include <cmath>

#include "game/play/check_point.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "vehicle/vehicle_controller.h"

using namespace kv;

namespace level_test {

namespace {

float flatDistance(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, 0, a.z - b.z}.length(); }

// Closest point to p on the segment a-b, on the ground plane, as a share of the segment.
float along(Vec3 a, Vec3 b, Vec3 p) {
  const Vec3 ab{b.x - a.x, 0, b.z - a.z};
  const float len2 = ab.sqrLength();
  if (len2 < 1e-6f) return 0;
  return std::clamp(dot(Vec3{p.x - a.x, 0, p.z - a.z}, ab) / len2, 0.0f, 1.0f);
}

}  // namespace

KeyDriver::KeyDriver(const content::level::Course& course) {
  road_.push_back(course.start.pos);
  roadSpeed_.push_back(course.route.empty() ? 20 : course.route.front().speed);
  for (const auto& p : course.route) {
    road_.push_back(p.pos);
    roadSpeed_.push_back(p.speed);
  }
  for (const auto& c : course.checkpoints) {
    gates_.push_back(c.pos);
    int best = 0;
    for (std::size_t i = 0; i < road_.size(); ++i)
      if (flatDistance(road_[i], c.pos) < flatDistance(road_[static_cast<std::size_t>(best)], c.pos))
        best = static_cast<int>(i);
    gateOnRoad_.push_back(best);
  }
}

// Gates gone from the course are the ones driven through.
int KeyDriver::gatesPassed(Engine& e) {
  if (gateObjects_.empty())
    for (CheckPoint* c : e.findObjectsOfType<CheckPoint>(true))
      for (const Vec3& g : gates_)
        if (flatDistance(c->transform().position(), g) < 1.0f) gateObjects_.emplace_back(*c);
  int passed = 0;
  for (const auto& c : gateObjects_)
    if (c && !c->gameObject().activeSelf()) ++passed;
  return passed;
}

KeyDriver::Keys KeyDriver::decide(Engine& e) {
  Keys k;
  VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive();
  if (!spawner || !MConstants::isGameStarted || MConstants::isGameOver || road_.size() < 2) return k;
  if (spawner->reviveText && !spawner->reviveText->text.empty()) {
    k.reset = true;  // the car fell: the reset prompt is up
    return k;
  }
  GameObject* car = spawner->player.getIfAlive();
  auto* controller = car ? car->GetComponent<vehicle::VehicleController>() : nullptr;
  if (!controller || !controller->rigidbody()) return k;

  // What can be seen: the road up to the checkpoint after the next one.
  const int passed = gatesPassed(e);
  const int n = static_cast<int>(road_.size());
  const int gate = std::min(passed + 1, static_cast<int>(gateOnRoad_.size()) - 1);
  const int horizon = gateOnRoad_.empty() ? n - 1 : std::max(gateOnRoad_[static_cast<std::size_t>(gate)], 1);

  // Where the car will be when a key pressed now takes hold.
  const Transform& t = car->transform();
  const Vec3 velocity = controller->rigidbody()->velocity();
  const float yawRate = controller->rigidbody()->angularVelocity().y;
  const float lead = static_cast<float>(kReactionSeconds);
  const Vec3 pos = t.position() + velocity * lead;
  Vec3 nose = t.forward();
  const float yaw = std::atan2(nose.x, nose.z) + yawRate * lead;
  nose = {std::sin(yaw), 0, std::cos(yaw)};
  const float v = controller->speed();

  // The stretch of road the car is on: near the last one, never past the horizon.
  auto distToSegment = [&](int i) {
    const float s = along(road_[static_cast<std::size_t>(i)], road_[static_cast<std::size_t>(i + 1)], pos);
    const Vec3 q = road_[static_cast<std::size_t>(i)] + (road_[static_cast<std::size_t>(i + 1)] - road_[static_cast<std::size_t>(i)]) * s;
    return flatDistance(q, pos);
  };
  // After a reset or a take-over, look again from the last gate passed.
  const int from = passed > 0 ? gateOnRoad_[static_cast<std::size_t>(std::min<int>(passed, gateOnRoad_.size()) - 1)] : 0;
  along_ = std::clamp(along_, from, horizon - 1);
  int best = along_;
  const bool lost = distToSegment(along_) > 15;
  for (int i = lost ? from : along_; i < std::min(horizon, lost ? horizon : along_ + 4); ++i)
    if (distToSegment(i) < distToSegment(best)) best = i;
  along_ = best;

  // A point some way ahead along the road, further the faster the car goes.
  const float ahead = std::clamp(4.0f + 0.45f * std::fabs(v), 6.0f, 16.0f);
  const Vec3 a = road_[static_cast<std::size_t>(along_)], b = road_[static_cast<std::size_t>(along_ + 1)];
  Vec3 cursor = a + (b - a) * along(a, b, pos);
  float left = ahead;
  int seg = along_;
  while (seg < horizon) {
    const Vec3 next = road_[static_cast<std::size_t>(seg + 1)];
    const float d = flatDistance(cursor, next);
    if (d >= left) {
      cursor = cursor + (next - cursor) * (left / std::max(d, 1e-4f));
      break;
    }
    left -= d;
    cursor = next;
    ++seg;
  }
  const Vec3 to{cursor.x - pos.x, 0, cursor.z - pos.z};
  const float error = std::atan2(nose.x * to.z - nose.z * to.x, nose.x * to.x + nose.z * to.z) * -kRad2Deg;

  // Speed: what the road ahead asks for, braking in time for it.
  float wanted = roadSpeed_[static_cast<std::size_t>(std::min(along_ + 1, n - 1))];
  float dist = flatDistance(pos, road_[static_cast<std::size_t>(along_ + 1)]);
  for (int i = along_ + 1; i <= horizon; ++i) {
    if (i > along_ + 1) dist += flatDistance(road_[static_cast<std::size_t>(i - 1)], road_[static_cast<std::size_t>(i)]);
    const float s = roadSpeed_[static_cast<std::size_t>(i)];
    wanted = std::min(wanted, std::sqrt(s * s + 2 * 5.0f * dist));
  }
  if (std::fabs(error) > 50) wanted = std::min(wanted, 8.0f);

  // Stuck against something: back out with the wheel turned, then go on.
  const double now = e.time().time;
  const double dt = now - lastTime_;
  lastTime_ = now;
  if (now < reverseUntil_) {
    k.brake = true;
    (reverseLeft_ ? k.left : k.right) = true;
    return k;
  }
  if (held_.gas && std::fabs(v) < 1.0f) stuckFor_ += dt;
  else stuckFor_ = 0;
  if (stuckFor_ > 1.5) {
    stuckFor_ = 0;
    reverseUntil_ = now + 1.2;
    reverseLeft_ = error < 0 ? false : true;  // backing out turns the nose the other way
  }

  constexpr float kBand = 2.5f;  // degrees of error let go before steering
  k.right = error > kBand;
  k.left = error < -kBand;
  k.gas = v < wanted - 0.5f;
  k.brake = !k.gas && v > wanted + 2.0f;
  k.nitro = k.gas && v < wanted - 4 && std::fabs(error) < 4 && wanted > 21;
  k.handbrake = std::fabs(error) > 60 && v > 6;
  return k;
}

void KeyDriver::press(Engine& e, const Keys& keys) {
  Input& in = e.input();
  auto set = [&](bool was, bool now, Key key) {
    if (was == now) return;
    now ? in.pressKey(key) : in.releaseKey(key);
    ++changes_;
  };
  set(held_.gas, keys.gas, Key::Up);
  set(held_.brake, keys.brake, Key::Down);
  set(held_.left, keys.left, Key::Left);
  set(held_.right, keys.right, Key::Right);
  set(held_.nitro, keys.nitro, Key::LeftShift);
  set(held_.handbrake, keys.handbrake, Key::Space);
  set(held_.reset, keys.reset, Key::R);
  if (keys.reset && !held_.reset) ++resets_;
  held_ = keys;
}

void KeyDriver::frame(Engine& e) {
  const double now = e.time().time;
  planned_.push_back({now + kReactionSeconds, decide(e)});
  // The fingers do now what was decided a reaction time ago.
  std::optional<Keys> due;
  while (!planned_.empty() && planned_.front().first <= now + 1e-9) {
    due = planned_.front().second;
    planned_.pop_front();
  }
  if (due) press(e, *due);
}

}  // namespace level_test
