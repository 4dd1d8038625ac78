#include "game/state/profile_range.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kMaxUpgradeLevel = 5;
constexpr int kSteeringChoices = 3;  // buttons, tilt, wheel
constexpr int kStarsPerLevel = 3;

// The changes made, as texts: the first kListed in full, then a count, so a
// hostile list of millions of entries does not make a line of millions.
class Fixes {
 public:
  static constexpr std::size_t kListed = 20;
  explicit Fixes(std::vector<std::string>& out) : out_(out) {}
  void finish() {
    if (total_ > kListed) out_.push_back("and " + std::to_string(total_ - kListed) + " more");
  }

  void clamp(const std::string& name, std::int32_t& v, std::int64_t lo, std::int64_t hi) {
    if (hi < lo) hi = lo;
    const std::int64_t fixed = std::clamp<std::int64_t>(v, lo, hi);
    if (fixed == v) return;
    note(name + " " + std::to_string(v) + " -> " + std::to_string(fixed));
    v = static_cast<std::int32_t>(fixed);
  }
  // A selection outside 1..count goes to the first entry, as the spawner
  // treats a vehicle it lacks.
  void selection(const std::string& name, std::int32_t& v, std::int64_t count) {
    if (v >= 1 && v <= count) return;
    note(name + " " + std::to_string(v) + " -> 1");
    v = 1;
  }
  void figure(const std::string& name, float& v, float designer) {
    if (std::isfinite(v) && v >= 0) return;
    note(name + " " + std::to_string(v) + " -> " + std::to_string(designer));
    v = designer;
  }
  void note(std::string text) {
    if (++total_ <= kListed) out_.push_back(std::move(text));
  }

 private:
  std::vector<std::string>& out_;
  std::size_t total_ = 0;
};

constexpr std::int64_t kInt32Max = 2147483647;

}  // namespace

std::vector<std::string> bringIntoRange(PlayerDataSerializeable& p, const PlayerDataDefaults& d) {
  std::vector<std::string> changes;
  Fixes fix(changes);

  fix.clamp("PlayerGold", p.PlayerGold, 0, kInt32Max);
  fix.clamp("PlayerCash", p.PlayerCash, 0, kInt32Max);
  fix.clamp("Rank", p.Rank, 1, kInt32Max);
  fix.clamp("xpoints", p.xpoints, 0, kInt32Max);

  // Missing vehicles and environments come from the designer's data, as a new profile has them.
  if (p.CarsList.size() < d.CarsList.size()) {
    fix.note("CarsList had " + std::to_string(p.CarsList.size()) + " vehicles, filled to " +
             std::to_string(d.CarsList.size()));
    const PlayerDataSerializeable fresh = makeNewProfile(d);
    p.CarsList.insert(p.CarsList.end(), fresh.CarsList.begin() + static_cast<std::ptrdiff_t>(p.CarsList.size()),
                      fresh.CarsList.end());
  }
  if (p.envioronmentList.size() < d.envioronmentList.size()) {
    fix.note("envioronmentList had " + std::to_string(p.envioronmentList.size()) + " environments, filled to " +
             std::to_string(d.envioronmentList.size()));
    const PlayerDataSerializeable fresh = makeNewProfile(d);
    p.envioronmentList.insert(p.envioronmentList.end(),
                              fresh.envioronmentList.begin() + static_cast<std::ptrdiff_t>(p.envioronmentList.size()),
                              fresh.envioronmentList.end());
  }
  for (std::size_t i = 0; i < p.CarsList.size(); ++i) {
    PlayerCar& c = p.CarsList[i];
    const std::string name = "CarsList[" + std::to_string(i) + "].";
    // Entry n is vehicle n: the showroom and the spawner go by position.
    fix.clamp(name + "ID", c.ID, static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(i) + 1);
    fix.clamp(name + "UnlockPrice", c.UnlockPrice, 0, kInt32Max);
    fix.clamp(name + "UpgradePrice", c.UpgradePrice, 0, kInt32Max);
    fix.clamp(name + "UpgradeLevel", c.UpgradeLevel, 0, kMaxUpgradeLevel);
    const DataContainerCar designer = i < d.CarsList.size() ? d.CarsList[i] : DataContainerCar{};
    fix.figure(name + "Speed", c.Speed, designer.Speed);
    fix.figure(name + "Acceleration", c.Acceleration, designer.Acceleration);
    fix.figure(name + "Control", c.Control, designer.Control);
    fix.figure(name + "N2O", c.N2O, designer.N2O);
  }
  for (std::size_t i = 0; i < p.envioronmentList.size(); ++i) {
    PlayerEnvironment& e = p.envioronmentList[i];
    const std::string name = "envioronmentList[" + std::to_string(i) + "].";
    fix.clamp(name + "ID", e.ID, static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(i) + 1);
    fix.clamp(name + "UnlockPrice", e.UnlockPrice, 0, kInt32Max);
  }

  // One star entry per level, each within 0 to 3.
  if (static_cast<long long>(p.StarsList.size()) < d.TotalLevels) {
    fix.note("StarsList had " + std::to_string(p.StarsList.size()) + " levels, filled to " +
             std::to_string(d.TotalLevels));
    extendStars(p, d.TotalLevels);
  }
  for (std::size_t i = 0; i < p.StarsList.size(); ++i)
    fix.clamp("StarsList[" + std::to_string(i) + "]", p.StarsList[i], 0, kStarsPerLevel);

  // Selections point into their lists.
  fix.selection("CurrentSelectedVehicle", p.CurrentSelectedVehicle,
                static_cast<std::int64_t>(std::min(p.CarsList.size(), d.CarsList.size())));
  fix.selection("CurrentEnvironment", p.CurrentEnvironment, static_cast<std::int64_t>(p.envioronmentList.size()));
  fix.clamp("CurrentMode", p.CurrentMode, 0, 2);
  fix.clamp("SelectedControl", p.SelectedControl, 0, kSteeringChoices - 1);
  const std::int64_t levels = std::max(1, d.TotalLevels);
  fix.clamp("LastUnlockedLevel", p.LastUnlockedLevel, 1, levels);
  fix.clamp("currentSelectLevel", p.currentSelectLevel, 1, levels);
  // The mega-ramp series' length is the level scene's; its menu clamps the upper end.
  fix.clamp("LastUnlockedRaceModeLevel", p.LastUnlockedRaceModeLevel, 1, kInt32Max);
  fix.clamp("currentSelectRaceModeLevel", p.currentSelectRaceModeLevel, 1, kInt32Max);
  if (!std::isfinite(p.BestTime) || p.BestTime < 0) {
    fix.note("BestTime " + std::to_string(p.BestTime) + " -> 500000");
    p.BestTime = 500000.0f;
  }
  fix.finish();
  return changes;
}
