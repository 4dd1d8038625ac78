/*
 * Turns the game-wide state at the end of an attempt into an AttemptResult, and that into one JSON
 * line. Rewards are the difference between two Balances snapshots: the caller takes one before the
 * attempt, and readAttempt() takes the other.
 */
#include "content/drivers/attempt_result.h"

#include <cstdio>

#include "adsdk/mobile_ads.h"
#include "game/play/timer.h"
#include "game/state/player_data_controller.h"

Balances Balances::of(const PlayerDataController* store) {
  if (!store) return {};
  const auto& p = store->playerData;
  return {p.PlayerGold, p.PlayerCash, p.xpoints};
}

AdsShown AdsShown::of(kv::Engine& engine) {
  const adsdk::MobileAds::Stats s = adsdk::MobileAds::Of(engine).stats();
  return {s.interstitials, s.rewardedShows, s.appOpens};
}

// Leaves finished and ads at their defaults for the caller to fill in. Without a store paid stays
// zero; with one, cash going from 500 to 1140 counts as 640 paid.
AttemptResult readAttempt(GAME_MODES mode, int level, const Balances& before, const PlayerDataController* store) {
  AttemptResult r;
  r.mode = mode;
  r.level = level;
  r.won = MConstants::isPlayerWin;
  Timer* timer = Timer::Instance.getIfAlive();
  r.stars = r.won && timer && mode != GAME_MODES::FREE ? timer->getStars() : 0;
  r.seconds = timer ? timer->time : 0.0;
  if (store) {
    const Balances now = Balances::of(store);
    r.paid = {now.gold - before.gold, now.cash - before.cash, now.xp - before.xp};
  }
  return r;
}

std::string toJsonLine(const AttemptResult& r) {
  char buf[320];
  // Tests finished before won, so an attempt left early reads "Unfinished" whatever won holds.
  std::snprintf(buf, sizeof buf,
                "{\"mode\": \"%s\", \"level\": %d, \"result\": \"%s\", \"stars\": %d, \"time\": %.2f, "
                "\"gold\": %d, \"cash\": %d, \"xp\": %d, "
                "\"ads\": {\"interstitial\": %d, \"rewarded\": %d, \"appOpen\": %d}}",
                toString(r.mode), r.level, !r.finished ? "Unfinished" : r.won ? "Won" : "Lost", r.stars, r.seconds, r.paid.gold, r.paid.cash,
                r.paid.xp, r.ads.interstitial, r.ads.rewarded, r.ads.appOpen);
  return buf;
}
