#include "tests/content/level/key_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "vehicle/vehicle_controller.h"

using namespace kv;

namespace level_test {

namespace {

float headingOf(Vec3 d) { return std::atan2(d.x, d.z) * kRad2Deg; }
Vec3 along(float heading) {
  const float a = heading * kDeg2Rad;
  return {std::sin(a), 0, std::cos(a)};
}
Vec3 rightOf(float heading) {
  const float a = heading * kDeg2Rad;
  return {std::cos(a), 0, -std::sin(a)};
}
float wrap(float deg) {
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  return deg;
}

constexpr int kSolid = kAllLayers & ~(1 << layers::Vehicle) & ~(1 << layers::Trigger);

// The height of what the view shows under a point: a deck, a ramp or the ground.
std::optional<float> surfaceUnder(Physics& physics, Vec3 p, float from) {
  RaycastHit hit;
  if (!physics.Raycast({p.x, from, p.z}, {0, -1, 0}, hit, 80, kSolid)) return std::nullopt;
  return hit.point.y;
}

}  // namespace

float KeyDriver::hazard(Engine& e, Vec3 pos, float heading, float speed) const {
  auto* physics = e.findSystem<Physics>();
  if (!physics) return 0;
  const std::optional<float> under = surfaceUnder(*physics, pos, pos.y + 1.5f);
  if (!under || pos.y - *under > 2.5f) return 0;  // in the air: nothing to choose
  const float h0 = *under;
  const Vec3 dir = along(heading), side = rightOf(heading);
  float cost = 0;
  // A wall: something upright across the way, at bumper height, the car's width.
  const float reach = std::clamp(speed * 1.2f, 10.0f, 30.0f);
  for (float off : {-1.1f, 0.0f, 1.1f}) {
    const Vec3 from = Vec3{pos.x, h0 + 0.7f, pos.z} + side * off;
    RaycastHit hit;
    if (physics->Linecast(from, from + dir * reach, hit, kSolid) && std::fabs(hit.normal.y) < 0.5f)
      cost = std::max(cost, 200 + 800 * (1 - hit.distance / reach));
  }
  // A drop: no ground or deck within reach, unless a ramp takes the car over it.
  const float look = std::clamp(speed * 1.3f, 9.0f, 26.0f);
  float prev = h0;
  bool rising = false;
  for (float d = 3; d <= look; d += 3) {
    const std::optional<float> h = surfaceUnder(*physics, pos + dir * d, std::max(h0, prev) + 6);
    const float y = h ? *h : -100;
    if (y > prev + 0.25f && y < prev + 1.6f) rising = true;
    if (y < h0 - 2 && !rising) {
      cost = std::max(cost, 300 + 600 * (1 - d / look));
      break;
    }
    prev = y;
  }
  return cost;
}

KeyDriver::Keys KeyDriver::decide(Engine& e) {
  Keys k;
  VehicleSpawner* spawner = VehicleSpawner::instance.getIfAlive();
  if (!spawner || !MConstants::isGameStarted || MConstants::isGameOver) return k;
  if (spawner->reviveText && !spawner->reviveText->text.empty()) {
    k.reset = true;  // the car fell: the reset prompt is up
    aim_.reset();
    return k;
  }
  GameObject* car = spawner->player.getIfAlive();
  auto* controller = car ? car->GetComponent<vehicle::VehicleController>() : nullptr;
  if (!controller || !controller->rigidbody()) return k;

  // Where the car will be when a key pressed now takes hold.
  const Transform& t = car->transform();
  const Vec3 velocity = controller->rigidbody()->velocity();
  const float lead = static_cast<float>(kReactionSeconds);
  const Vec3 pos = t.position() + velocity * lead;
  const float yaw = headingOf(t.forward()) + controller->rigidbody()->angularVelocity().y * kRad2Deg * lead;
  const float v = controller->speed();

  // What the frame shows of the way: the gate ahead if in view, else the arrow.
  const GateSight sight = view_.look(e);
  if (sight.readable) {
    aim_ = sight.gate->transform().position();
    aimGate_ = sight.gate;
    ++byGate_;
  } else if (sight.arrowDrawn) {
    const float arrow = headingOf(sight.arrowWay);
    // A gate seen a moment ago stays where it was, while the arrow still points that way.
    const bool remembered = aim_ && std::fabs(wrap(headingOf(*aim_ - pos) - arrow)) < 20;
    if (!remembered) aim_ = pos + along(arrow) * 40;
    ++byArrow_;
  }
  if (!aim_) return k;
  const Vec3 to{aim_->x - pos.x, 0, aim_->z - pos.z};
  const float goal = headingOf(to);

  // The heading nearest the goal that the ground ahead allows.
  float chosen = goal, best = 1e9f;
  for (int i = 0; i <= 14; ++i) {
    const float turn = (i % 2 ? 1.0f : -1.0f) * 12.0f * static_cast<float>((i + 1) / 2);
    const float cost = hazard(e, pos, goal + turn, v) + std::fabs(turn) * 2;
    if (cost < best) best = cost, chosen = goal + turn;
    if (best < 1) break;  // the way to the goal is clear
  }
  const float error = wrap(chosen - yaw);

  // Speed: flat out when lined up, slower the more there is to turn.
  float wanted = 27;
  if (std::fabs(error) > 60) wanted = 7;
  else if (std::fabs(error) > 30) wanted = 12;
  else if (std::fabs(error) > 15) wanted = 18;
  if (best >= 300) wanted = std::min(wanted, 10.0f);  // nowhere good to go: carefully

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
    reverseLeft_ = error > 0;  // backing out turns the nose the other way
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
