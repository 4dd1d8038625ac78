#pragma once
// The physics system over Bullet. It runs inside the engine's fixed steps,
// right after every component's FixedUpdate:
//   1. bring Bullet up to date: new or edited colliders, bodies added or
//      removed, kinematic bodies and bodies teleported by game code
//      (transform changed since the last write-back) moved to their transforms;
//   2. `substeps` equal sub-steps, each running the step listeners (vehicle
//      aids), the wheels and one Bullet step;
//   3. dynamic bodies' poses written back to their transforms;
//   4. trigger exits, enters and stays, in a fixed order.
// Nothing reads the wall clock and every list runs in registration order, so
// the same inputs from the same start give the same trajectory.
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace kv {

constexpr int kAllLayers = ~0;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject() const;
};

// Called once per physics sub-step before the wheels, with the sub-step length.
class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  virtual void prePhysicsStep(float dt) = 0;
};

class Physics : public EngineSystem {
 public:
  // The physics library's version (e.g. 324 for 3.24): its arithmetic is the
  // simulation's.
  static int libraryVersion();
  explicit Physics(Engine& engine);
  ~Physics() override;
  static Physics& of(Engine& engine) { return engine.system<Physics>(); }

  Vec3 gravity() const;
  void setGravity(Vec3 g);
  int substeps = 2;

  // Closest hit along a ray within maxDistance; direction need not be unit.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Ignore);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
               int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders whose shape overlaps the sphere, in registration order.
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);

  void addStepListener(PhysicsStepListener& l);
  void removeStepListener(PhysicsStepListener& l);

  // Counters for tests and the profiler.
  struct Stats {
    int bodies = 0, staticColliders = 0, triggers = 0, wheels = 0;
    long steps = 0;
  };
  Stats stats() const;

  void fixedStep(float dt) override;
  void objectDestroyed(GameObject& go) override;
  void objectReparented(GameObject& go) override;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class WheelCollider;
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c, bool notify);
  void bodyEnabled(Rigidbody& b);
  void bodyDisabled(Rigidbody& b);
  void wheelEnabled(WheelCollider& w);
  void wheelDisabled(WheelCollider& w);
  void bodySettingsChanged(Rigidbody& b);

  std::unique_ptr<Impl> impl_;
};

}  // namespace kv
