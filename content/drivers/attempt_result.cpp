#include "content/drivers/attempt_result.h"

#include <cstdio>

#include "game/play/timer.h"
#include "game/state/player_data_controller.h"

Balances Balances::of(const PlayerDataController* store) {
  if (!store) return {};
  const auto& p = store->playerData;
  return {p.PlayerGold, p.PlayerCash, p.xpoints};
}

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
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"mode\": \"%s\", \"level\": %d, \"result\": \"%s\", \"stars\": %d, \"time\": %.2f, "
                "\"gold\": %d, \"cash\": %d, \"xp\": %d}",
                toString(r.mode), r.level, r.won ? "Won" : "Lost", r.stars, r.seconds, r.paid.gold, r.paid.cash,
                r.paid.xp);
  return buf;
}
