#pragma once
// The pointer over the UI: which control it hovers, which one it went down
// on, and the click when it comes up over that same control. Touch and mouse
// behave alike; controls are held by weak handles, so a scene change between
// down and up is harmless.
//
// Controls that need the press itself (driving buttons held down, a steering
// wheel) offer operations named "OnPointerDown" and "OnPointerUp": the first
// object from the one under the pointer up through its parents that has such
// an operation gets it, on all of its components that have it. The object
// that got the down gets the up, wherever the pointer comes up.
#include <vector>

#include "engine/core/handle.h"
#include "frontend/ui_layout.h"

namespace frontend {

inline constexpr const char* kPointerDownOp = "OnPointerDown";
inline constexpr const char* kPointerUpOp = "OnPointerUp";

enum class ControlState { Normal, Hovered, Pressed, Disabled };

class UiPointer {
 public:
  // Positions are window pixels, origin bottom left.
  void move(kv::Vec2 p, const std::vector<CanvasLayout>& canvases);
  void leave();  // the pointer left the window
  // Returns whether the UI took the press (a raycast target was under it).
  bool down(kv::Vec2 p, const std::vector<CanvasLayout>& canvases);
  // Presses the control when the pointer comes up over the one it went down
  // on. Returns whether a control was pressed.
  bool up(kv::Vec2 p, const std::vector<CanvasLayout>& canvases);
  // The press ends without a click (the window lost the focus).
  void cancel();

  // How a control draws now.
  ControlState stateOf(const kv::Component* control) const;
  bool isDown() const { return down_; }

 private:
  static kv::Component* controlOf(const UiHit& hit);
  kv::Ref<kv::Component> hovered_, pressed_;
  kv::Ref<kv::GameObject> upTarget_;  // gets OnPointerUp when the press ends
  bool down_ = false;
};

}  // namespace frontend
