#pragma once
// Tyre marks: one manager per scene owns a dynamic mesh in world coordinates
// and a fixed ring of mark sections. Wheels add sections during the physics
// steps; the mesh is rebuilt once per frame, after the updates, when
// something was added. Marks never fade: a section keeps its darkness until
// the ring overwrites it.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"

// One ring slot.
struct markSection {
  kv::Vec3 pos;                     // centre, lifted off the ground by groundOffset
  kv::Vec3 normal;                  // ground normal at the contact
  std::array<float, 4> tangent{};   // unit side direction of the streak, w = 1
  kv::Vec3 posl;                    // left edge
  kv::Vec3 posr;                    // right edge
  float intensity = 0;              // darkness 0 … 1, the vertex colour's alpha
  std::int32_t lastIndex = 0;       // running number of the previous section, −1 at a streak's start
};

class SAICSkidmarks : public kv::Component {
 public:
  std::int32_t maxMarks = 1024;  // ring capacity; at least 1
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  float minDistance = 0.1f;      // not read
  std::int32_t indexShift = 0;   // not read
  std::int32_t numMarks = 0;     // sections ever added; the next one's running number
  std::vector<markSection> skidmarks;
  bool updated = false;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // Adds a section and returns its running number, or −1 when nothing was
  // added (a negative intensity). Pass the result back as lastIndex with the
  // same wheel's next mark; −1 starts a new streak.
  std::int32_t AddSkidMark(kv::Vec3 pos, kv::Vec3 normal, float intensity, std::int32_t lastIndex);

  // Rewrites the mesh from the ring (what LateUpdate does when `updated`).
  void UpdateSkidmarksMesh();
  // Whether slot i is drawn: it continues a streak whose previous section is
  // still in the ring.
  bool drawable(const markSection& s) const;

  kv::Mesh* mesh() const { return mesh_.get(); }

 private:
  markSection& slot(std::int32_t runningNumber) {
    return skidmarks[static_cast<std::size_t>(runningNumber % maxMarks)];
  }
  std::shared_ptr<kv::Mesh> mesh_;
};
