#pragma once
// Animation state, data only: an animator with named parameters and triggers,
// and a legacy animation player. Scene builders attach the clips' effects as
// small motion components; these record what the game asked for.
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace kv {

class Animator : public Component {
 public:
  void SetTrigger(const std::string& name) { triggers_.push_back(name); ++triggerCount_[name]; }
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  void SetInteger(const std::string& name, int v) { ints_[name] = v; }
  bool GetBool(const std::string& name) const { auto it = bools_.find(name); return it != bools_.end() && it->second; }
  float GetFloat(const std::string& name) const { auto it = floats_.find(name); return it == floats_.end() ? 0 : it->second; }
  int GetInteger(const std::string& name) const { auto it = ints_.find(name); return it == ints_.end() ? 0 : it->second; }
  int triggerCount(const std::string& name) const { auto it = triggerCount_.find(name); return it == triggerCount_.end() ? 0 : it->second; }
  // Triggers set since the last call (what a drawer or effect consumes).
  std::vector<std::string> takeTriggers() { return std::exchange(triggers_, {}); }
  void Play(const std::string& state) { currentState = state; }
  std::string currentState;

 private:
  std::vector<std::string> triggers_;
  std::map<std::string, int> triggerCount_;
  std::map<std::string, bool> bools_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
};

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class Animation : public Component {
 public:
  std::string clip;  // default clip
  WrapMode wrapMode = WrapMode::Once;
  void Play() { Play(clip); }
  void Play(const std::string& name) { playing_ = name; ++plays_; }
  // Blends into a clip; the model switches at once and counts it as a play.
  void CrossFade(const std::string& name) { Play(name); ++crossFades_; }
  void Stop() { playing_.clear(); }
  bool isPlaying() const { return !playing_.empty(); }
  const std::string& playing() const { return playing_; }
  int playCount() const { return plays_; }
  int crossFadeCount() const { return crossFades_; }
  // A clip's playback time in seconds, set by the game and advanced by
  // whatever draws the clip.
  void setTime(const std::string& name, float seconds) { times_[name] = seconds; }
  float time(const std::string& name) const { auto it = times_.find(name); return it == times_.end() ? 0 : it->second; }

 private:
  std::string playing_;
  int plays_ = 0;
  int crossFades_ = 0;
  std::map<std::string, float> times_;
};

}  // namespace kv
