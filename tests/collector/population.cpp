/*
 * Plays made-up installations from a seed and checks a report against what they did.
 * makePopulation creates each installation and lets a Player run its sessions; each event sent is
 * stored with the installation and counted in the shared Truth in the same step. Once all have
 * played, a second pass over the stored events works out the return figures, which need the last
 * day of the whole population. batches turns an installation's events into upload bodies, and
 * compareReport sets the report's JSON beside Truth. One generator serves it all, so adding or
 * moving a draw changes what is made after it.
 */
#include "tests/collector/population.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace testing_collector {
namespace {

using nlohmann::json;

constexpr double kDay = 86400;
constexpr double kFirstDay = 20454 * kDay;  // 2026-01-01

class Player {
 public:
  Player(Installation& inst, Truth& truth, std::mt19937& rng) : inst_(inst), truth_(truth), rng_(rng) {}

  // t starts again with each session, while seq runs on through the installation. The start falls
  // between 01:00 and 20:00, which leaves at least four hours before midnight, so a few minutes of
  // play stay on the day that was asked for.
  void session(double dayStart) {
    t_ = 0.5 + uniform(0, 1);
    wallBase_ = dayStart + uniform(3600, 20 * 3600);
    ++truth_.sessions;
    send("ChangeController", {{"ControllerType", "Buttons"}});
    // Net_True and Net_False share the event name and key of the ads but add nothing to truth.ads,
    // so a report that took them for ads would differ.
    if (chance(0.5)) send("Ads_Analysis", {{"1.0.0", chance(0.8) ? "Net_True" : "Net_False"}});
    const int attempts = 1 + static_cast<int>(rng_() % 4);
    for (int a = 0; a < attempts; ++a) {
      send("MainMenuPlay");
      if (chance(0.15)) {
        send("PromoClicked");
        ++truth_.promoClicks;
        truth_.promoPlayers.insert(inst_.queue);
      }
      const int mode = 1 + static_cast<int>(rng_() % 3);  // the mode screen's buttons
      send("SelectMode", {{"GameMode", std::to_string(mode)}});
      attempt(mode);
    }
  }

 private:
  void attempt(int mode) {
    const std::string modeName = mode == 1 ? "free drive" : mode == 3 ? "mega ramp" : "career";
    const std::string r = mode == 3 ? "_r" : "";
    // Free drive and career send the same level event names; level 8 lies outside career's 1 to 5,
    // so their level numbers never meet.
    const int level = mode == 1 ? 8 : 1 + static_cast<int>(rng_() % 5);
    const std::string levelText = std::to_string(level);
    // Sets of queue ids: a player who repeats a level counts once, and one who both wins and loses
    // it stands in finished and in failed.
    auto& [started, finished, failed] = truth_.funnel[{modeName, level}];
    send("level_start" + r, {{"level_index", levelText}});
    started.insert(inst_.queue);
    t_ += uniform(10, 40);
    bool won = chance(0.55);
    int revives = 0;
    std::string outcome = won ? "won without a revive" : "no revive ad";
    // One attempt has one outcome however many ads it shows. Example: the first ad is watched,
    // play is lost again, the second ad is closed: two rewarded ads, one level_fail, and the
    // outcome stays "revived: ad watched" because revives is 1.
    while (!won && chance(0.6)) {  // a revive offered and taken
      rewarded();
      if (chance(0.6)) {  // watched to the end: play goes on
        ++revives;
        // The ad event is the same whether the ad is watched or closed, so only the gap to the
        // next event tells them apart: at least 11 s here, at most 3 s when closed, counting the
        // step send adds.
        t_ += 5 + uniform(6, 30);
        outcome = "revived: ad watched";
        won = chance(0.5);
      } else {  // closed early: the result follows at once
        t_ += uniform(0.3, 2);
        if (revives == 0) outcome = "revive ad closed";
        break;
      }
    }
    if (won) {
      send("level_complete" + r, {{"level_index", levelText}});
      finished.insert(inst_.queue);
    } else {
      send("level_fail" + r, {{"level_index", levelText}});
      failed.insert(inst_.queue);
    }
    send("LevelEnd", {{"Level", levelText}, {"WinOrLoose", won ? "Won" : "Lost"}});
    ++truth_.attempts[outcome];
    ++truth_.allAttempts;
    t_ += 1;
    if (chance(0.5)) interstitial(chance(0.5) ? "ADMOB_VIDEO" : "ADMOB_STATIC");
    if (chance(0.2)) send("GameOverExit");
    t_ += uniform(2, 10);
  }

  void rewarded() {
    send("Ads_Analysis", {{"1.0.0", "ADMOB_REWARDED"}});
    ++truth_.ads["rewarded"];
  }
  void interstitial(const std::string& kind) {
    send("Ads_Analysis", {{"1.0.0", kind}});
    ++truth_.ads[kind == "ADMOB_VIDEO" ? "video interstitial" : "static interstitial"];
  }

  // seq counts from 1 without gaps. The clock moves on after the event is stored, so the next one
  // in the session is at least 0.05 s later.
  void send(const std::string& name, std::map<std::string, std::string> params = {}) {
    PlayedEvent e;
    e.seq = inst_.events.size() + 1;
    e.t = t_;
    e.wall = wallBase_ + t_;
    e.name = name;
    e.params = std::move(params);
    inst_.events.push_back(std::move(e));
    ++truth_.events[name];
    t_ += uniform(0.05, 1);
  }

  // The standard leaves this distribution's algorithm to the library, so a seed gives the same
  // population only with the same standard library.
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  bool chance(double p) { return uniform(0, 1) < p; }

  Installation& inst_;
  Truth& truth_;
  std::mt19937& rng_;
  double t_ = 0, wallBase_ = 0;
};

std::string queueId(std::mt19937& rng) {
  std::string id;
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[rng() % 16];
  return id;
}

}  // namespace

// Cuts the events in order, the last batch taking the rest: 120 events at size 50 give 50, 50 and
// 20. No events give no batches. size must be above 0, or the loop would not advance.
std::vector<std::string> Installation::batches(std::size_t size) const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < events.size(); i += size) {
    json list = json::array();
    for (std::size_t j = i; j < std::min(events.size(), i + size); ++j) {
      const PlayedEvent& e = events[j];
      list.push_back({{"seq", e.seq}, {"t", e.t}, {"wall", e.wall}, {"event", e.name}, {"params", e.params}});
    }
    out.push_back(json{{"queue", queue}, {"events", std::move(list)}}.dump());
  }
  return out;
}

std::uint64_t Population::eventCount() const {
  std::uint64_t n = 0;
  for (const auto& i : installations) n += i.events.size();
  return n;
}

Population makePopulation(int count, std::uint32_t seed) {
  Population pop;
  std::mt19937 rng(seed);
  std::vector<int> firstDays;
  for (int i = 0; i < count; ++i) {
    Installation inst;
    inst.queue = queueId(rng);
    const int first = static_cast<int>(rng() % 10);
    std::set<int> days{first};
    if (rng() % 100 < 40) days.insert(first + 1);
    if (rng() % 100 < 25) days.insert(first + 7);
    if (rng() % 100 < 20) days.insert(first + 3);
    // The player writes into inst by reference, so inst is moved into the population only after
    // its last session.
    Player player(inst, pop.truth, rng);
    for (int d : days) {
      player.session(kFirstDay + d * kDay);
      if (rng() % 100 < 30) player.session(kFirstDay + d * kDay);  // a second run that day
    }
    firstDays.push_back(first);
    pop.installations.push_back(std::move(inst));
  }
  // Return: against the last day anyone played.
  int last = 0;
  std::vector<std::set<int>> playedDays;
  for (const auto& inst : pop.installations) {
    std::set<int> d;
    // Day index from the first day: noon of day 3 gives 3.5, so 3. The set is never empty, since
    // each installation plays its first day and a session always sends events; rbegin and begin
    // below rely on it.
    for (const auto& e : inst.events) d.insert(static_cast<int>(std::floor(e.wall / kDay - kFirstDay / kDay)));
    last = std::max(last, *d.rbegin());
    playedDays.push_back(std::move(d));
  }
  for (std::size_t i = 0; i < playedDays.size(); ++i) {
    const int first = *playedDays[i].begin();
    // Only players whose return day is not after the last played day count. With last = 12, one
    // who began on day 6 counts for day 1 but not for day 7, as 13 is past the end. Returning
    // means playing on exactly that day.
    if (first + 1 <= last) {
      ++pop.truth.day1Players;
      pop.truth.day1Returned += playedDays[i].count(first + 1);
    }
    if (first + 7 <= last) {
      ++pop.truth.day7Players;
      pop.truth.day7Returned += playedDays[i].count(first + 7);
    }
  }
  pop.truth.players = static_cast<std::uint64_t>(count);
  return pop;
}

// Collects the differences instead of stopping at the first. A missing section makes at() throw.
std::string compareReport(const json& report, const Truth& truth) {
  std::string diff;
  auto expect = [&](const std::string& what, double want, const json& got) {
    if (!got.is_number() || std::fabs(got.get<double>() - want) > 1e-6)
      diff += what + ": expected " + std::to_string(want) + ", the report says " + got.dump() + "\n";
  };
  const json& events = report.at("events");
  // A name the report lacks becomes null, which expect reports as not a number; the size check
  // below catches names the truth lacks.
  for (const auto& [name, n] : truth.events) expect("events." + name, static_cast<double>(n), events.value(name, json()));
  if (events.size() != truth.events.size()) diff += "events: " + std::to_string(events.size()) + " names\n";

  std::size_t funnelRows = 0;
  for (const json& row : report.at("level_funnel").at("rows")) {
    ++funnelRows;
    const auto it = truth.funnel.find({row[0].get<std::string>(), row[1].get<int>()});
    if (it == truth.funnel.end()) {
      diff += "level_funnel: unexpected row " + row.dump() + "\n";
      continue;
    }
    const auto& [s, f, l] = it->second;
    const std::string where = "level_funnel " + row[0].get<std::string>() + " " + row[1].dump();
    expect(where + " started", static_cast<double>(s.size()), row[2]);
    expect(where + " finished", static_cast<double>(f.size()), row[3]);
    expect(where + " failed", static_cast<double>(l.size()), row[4]);
  }
  // The loop sees only rows the report has, so the count is what shows a missing one.
  if (funnelRows != truth.funnel.size()) diff += "level_funnel: " + std::to_string(funnelRows) + " rows\n";

  std::map<std::string, double> attempts;
  for (const json& row : report.at("revive").at("rows")) attempts[row[0].get<std::string>()] = row[1].get<double>();
  for (const auto& [outcome, n] : truth.attempts)
    expect("revive " + outcome, static_cast<double>(n), attempts.count(outcome) ? json(attempts[outcome]) : json());
  if (attempts.size() != truth.attempts.size()) diff += "revive: " + std::to_string(attempts.size()) + " outcomes\n";

  for (const json& row : report.at("ads_per_session").at("rows")) {
    const std::string format = row[0].get<std::string>();
    const double ads = truth.ads.count(format) ? static_cast<double>(truth.ads.at(format)) : 0;
    expect("ads " + format, ads, row[1]);
    expect("ads sessions", static_cast<double>(truth.sessions), row[2]);
  }
  const json& promo = report.at("promo_clicks").at("rows").at(0);
  expect("promo clicks", static_cast<double>(truth.promoClicks), promo[1]);
  expect("promo players clicking", static_cast<double>(truth.promoPlayers.size()), promo[2]);
  expect("promo players", static_cast<double>(truth.players), promo[3]);

  const json& ret = report.at("return").at("rows");
  // Rows are taken by position: day 1 first, then day 7.
  expect("day-1 players", static_cast<double>(truth.day1Players), ret.at(0)[1]);
  expect("day-1 returned", static_cast<double>(truth.day1Returned), ret.at(0)[2]);
  expect("day-7 players", static_cast<double>(truth.day7Players), ret.at(1)[1]);
  expect("day-7 returned", static_cast<double>(truth.day7Returned), ret.at(1)[2]);
  return diff;
}

}  // namespace testing_collector
