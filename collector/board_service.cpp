/*
 * Serves a ranking board over HTTP: uploads of attempts, a top list and the stored ghost files. An
 * upload passes the cheap checks first (id, name, rate buckets); then its file is read, hashed and
 * looked up for another owner, and verifyAndRank() has it rerun, stores it if it beats the
 * installation's best and answers with a rank. The rerun happens before the installation's lock is
 * taken, while the later store lookups, the insert and the ranking happen under it. Trouble that
 * may pass answers 503 with Retry-After; a fault of the request or the attempt answers 4xx.
 */
#include "collector/board_service.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "collector/digest.h"
#include "collector/rerun_pool.h"
#include "engine/core/log.h"
#include "engine/services/sha256.h"
#include "engine/services/world_board.h"
#include "game/replay/replay_file.h"

namespace collector {
namespace {

using nlohmann::json;

static_assert(BoardLimits{}.maxFileBytes == replay::kMaxFileBytes);

// With the replace handler, bytes that are not valid UTF-8 are written as a replacement character;
// the default handler would throw out of the request.
void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
}

void error(httplib::Response& res, int status, const std::string& reason) { answer(res, status, {{"error", reason}}); }

void retryLater(httplib::Response& res, int seconds, const std::string& reason) {
  res.set_header("Retry-After", std::to_string(seconds));
  error(res, 503, reason);
}


// Seconds until a bucket of this rate has a token again.
int secondsPerToken(double perSecond) {
  // A rate of 0.2 gives 5 s, and a rate of 2 rounds up from 0.5 to 1 s. A rate of 0 divides to
  // infinity, which the clamp brings down to 3600 before the cast to int.
  return static_cast<int>(std::clamp(std::ceil(1 / perSecond), 1.0, 3600.0));
}

std::uint64_t microsecondsNow() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// The shortest decimal that reads back as the float (12.345f answers 12.345).
double shortest(float f) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, f);
  *r.ptr = '\0';
  // A plain cast to double would carry the float's rounding into the JSON: 12.345f would be
  // written as about 12.345000267.
  return std::strtod(text, nullptr);
}

std::string utcDate(std::int64_t unixTime) {
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  // Fills the caller's own tm, so requests on several threads do not share one. A time it cannot
  // convert gives an empty date.
  if (!gmtime_r(&t, &tm)) return "";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// A whole number of at most 5 digits within [low, high].
std::optional<int> boundedNumber(const std::string& text, int low, int high) {
  // Five characters cannot overflow an int, and they are enough for the highest level, 65535.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars takes no leading space or plus sign and stops at the first character that is no
  // digit, so "12a" leaves r.ptr short of the end and is refused.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

// One upload on its way through: installation and name are checked before the file is read, and id
// is the SHA-256 of the file, set after it.
struct BoardService::Upload {
  std::string installation, name, file, id;
};

// The buckets are built from the member limits_, which must therefore be declared before them in
// the class. A null reruns is allowed: upload() then puts senders off.
BoardService::BoardService(kv::Log& log, BoardLimits limits, BoardStoreConfig store, InsertBatcher::SchemaCheck schema,
                           RerunPool* reruns)
    : log_(log),
      limits_(limits),
      store_(std::move(store), std::move(schema)),
      reruns_(reruns),
      byInstallation_(limits_.uploadsPerSecondPerInstallation, limits_.uploadBurstPerInstallation),
      byAddress_(limits_.uploadsPerSecondPerAddress, limits_.uploadBurstPerAddress) {}

void BoardService::upload(const httplib::Request& req, httplib::Response& res,
                          const std::function<bool(std::string*)>& read) {
  // An upload refused before its file is looked at: the body (no larger
  // than a file may be) is passed over, so the connection stays in step.
  auto passBody = [&read] { read(nullptr); };
  Upload up;
  up.installation = req.get_param_value("installation");
  up.name = req.get_param_value("name");
  if (!kv::isInstallationId(up.installation)) {
    ++counters_.badRequests;
    passBody();
    return error(res, 400, "installation is not 32 lowercase hex characters");
  }
  // The game checks a name by the same rule before it sends one.
  if (kv::playerNameProblem(up.name)) {
    ++counters_.badRequests;
    passBody();
    return error(res, 400,
                 "a name is 2 to 16 letters, digits, spaces, '-', '_' or '.', with no space at either end");
  }
  // Without a rerun pool the top list and the ghosts are still served. Uploads are put off for an
  // hour before either bucket is asked.
  if (!reruns_) {
    ++counters_.busy;
    passBody();
    return retryLater(res, 3600, "this board verifies no attempts now: send it again later");
  }
  // An upload stopped here does not reach the installation's bucket.
  if (!byAddress_.allow(req.remote_addr)) {
    ++counters_.rateLimited;
    passBody();
    return retryLater(res, secondsPerToken(limits_.uploadsPerSecondPerAddress),
                      "this address sends too many attempts: send it again later");
  }
  if (!byInstallation_.allow(up.installation)) {
    ++counters_.rateLimited;
    passBody();
    return retryLater(res, secondsPerToken(limits_.uploadsPerSecondPerInstallation),
                      "this installation sends too many attempts: send it again later");
  }
  // From here on the body has been consumed, so the later refusals do not call passBody().
  if (!read(&up.file)) {
    ++counters_.badRequests;
    return error(res, 413, "the file is larger than a replay file can be");
  }
  // The same bytes give the same id, which is how a file sent again is recognized and how
  // /board/ghosts finds it.
  up.id = kv::sha256Hex(up.file);
  // The file of a drive on the board, sent by another installation, is that
  // drive's and not theirs (anyone can download it).
  std::optional<std::string> owner;
  if (!store_.owner(up.id, owner)) {
    ++counters_.storeDown;
    return retryLater(res, 5, "the store is unavailable: send it again later");
  }
  if (owner && *owner != up.installation) {
    ++counters_.refused;
    return error(res, 422, "this drive is on the board already, sent by another player");
  }
  verifyAndRank(up, res);
}

void BoardService::verifyAndRank(const Upload& up, httplib::Response& res) {
  const Verdict v = reruns_->verify(up.file);
  // Busy says nothing about the attempt, so the sender is asked to try again; the refusals below
  // are answered 422.
  if (v.status == Verdict::Status::Busy) {
    ++counters_.busy;
    return retryLater(res, 5, v.reason + ": send it again later");
  }
  const std::optional<int> mode = boardModeOf(v.mode);
  // A verified attempt can still be unfit for the board. Past this test and the next one, mode is
  // known to hold a value, which *mode relies on further down.
  if (v.status == Verdict::Status::Verified &&
      (!mode || v.level < 1 || v.level > 65535 || !std::isfinite(v.driven) || !std::isfinite(v.health))) {
    ++counters_.refused;
    log_.warning("A verified attempt has no place on the board (mode " + v.mode + ", level " +
                 std::to_string(v.level) + ")");
    return error(res, 422, "the attempt is not of a career or mega level");
  }
  if (v.status != Verdict::Status::Verified) {
    ++counters_.refused;
    log_.debug("Board: attempt " + up.id.substr(0, 12) + " refused: " + v.reason.substr(0, 200));
    return error(res, 422, v.reason);
  }
  // Who sent it and which file it is come from the upload; what was driven comes from the rerun's
  // verdict, not from the request.
  BoardAttempt a;
  a.id = up.id;
  a.installation = up.installation;
  a.name = up.name;
  a.mode = *mode;
  a.level = v.level;
  a.vehicle = v.vehicle;
  a.upgrade = v.upgrade;
  a.stars = v.stars;
  a.survival = v.survival;
  a.driven = v.driven;
  a.clock = v.clock;
  a.health = v.health;
  a.steps = v.steps;
  a.recordedAt = v.recordedAt;
  a.version = v.version;
  a.build = v.build;
  a.splits = v.splits;
  a.drive = v.drive;

  // The best is read and replaced under the installation's lock, so two of
  // its uploads at once do not both take the place of one best.
  std::lock_guard lock(installationLocks_[std::hash<std::string>{}(a.installation) % installationLocks_.size()]);
  // Taken under the lock, so the time spent rerunning and waiting is already past. Two
  // installations may hash to the same lock, which costs them a wait and nothing else.
  a.uploaded = microsecondsNow();
  // The same drive in another file (its date changed, say) is still the
  // drive of the installation that sent it first.
  std::optional<std::string> driver;
  if (!store_.otherDriver(a.mode, a.level, a.drive, a.installation, driver)) {
    ++counters_.storeDown;
    return retryLater(res, 5, "the store is unavailable: send it again later");
  }
  if (driver) {
    ++counters_.refused;
    return error(res, 422, "this drive is on the board already, sent by another player");
  }
  std::optional<BoardBest> best;
  // False means the store failed; true with best still empty means that this installation has no
  // attempt on this level yet.
  if (!store_.best(a.mode, a.level, a.installation, best)) {
    ++counters_.storeDown;
    return retryLater(res, 5, "the store is unavailable: send it again later");
  }
  // A file sent again (its answer was lost) is no better than itself.
  const bool better = !best || a.rankKey() < best->rankKey;
  // A lower key ranks better, and an equal one leaves the older attempt in place. An attempt that
  // is not better is not stored, yet it is still answered with 200 and the rank of the standing
  // best.
  if (better) {
    switch (store_.insert(a, up.file)) {
      case InsertBatcher::Outcome::Stored:
        break;
      case InsertBatcher::Outcome::StoreDown:
        ++counters_.storeDown;
        return retryLater(res, 5, "the store is unavailable: send it again later");
      case InsertBatcher::Outcome::Busy:
        ++counters_.busy;
        return retryLater(res, 2, "the board is busy: send it again later");
    }
    // The new attempt takes the best's place here without another query, so the ranking and the
    // answer below refer to it.
    best = BoardBest{a.id, a.rankKey(), a.uploaded, a.driven, a.health};
    ++counters_.newBests;
  }
  int rank = 0;
  // If this fails after an insert, the attempt stays stored; when the file is sent again its key
  // is equal to the best's, the insert is skipped and just the rank is looked up.
  if (!store_.rankOf(a.mode, a.level, best->rankKey, best->uploaded, rank)) {
    ++counters_.storeDown;
    return retryLater(res, 5, "the store is unavailable: send it again later");
  }
  ++counters_.accepted;
  // The time is this attempt's, but the rank is that of the installation's best. With a best at
  // rank 3, an upload that does not beat it gets its own time, rank 3 and "best" false.
  answer(res, 200,
         {{"accepted", true},
          {"id", a.id},
          {"mode", boardModeName(a.mode)},
          {"level", a.level},
          {"time", shortest(a.driven)},
          {"rank", rank},
          {"best", best->id == a.id}});
}

void BoardService::routes(httplib::Server& s) {
  s.Post(kUploadPath, [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& content) {
    // Reads the body into `body`, or past it when none is given; false when
    // it is larger than a file may be (sent without its length).
    upload(req, res, [&](std::string* body) {
      std::size_t taken = 0;
      content([&](const char* data, std::size_t size) {
        taken += size;
        // Tested before the append, so the body does not grow past the limit; returning false
        // makes the server stop reading.
        if (taken > limits_.maxFileBytes) return false;
        if (body) body->append(data, size);
        return true;
      });
      return taken <= limits_.maxFileBytes;
    });
  });
  s.Get("/board/top", [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<int> mode = boardModeOf(req.get_param_value("mode"));
    if (!mode) return error(res, 400, "mode is career or mega");
    const std::optional<int> level = boundedNumber(req.get_param_value("level"), 1, 65535);
    if (!level) return error(res, 400, "level is a level's number, 1 or more");
    // A missing n means 10, while one that is given but out of range is refused rather than
    // clamped.
    const std::optional<int> n = req.has_param("n") ? boundedNumber(req.get_param_value("n"), 1, kMaxTop) : 10;
    if (!n) return error(res, 400, "n is a number from 1 to " + std::to_string(kMaxTop));
    const std::string mine = req.get_param_value("installation");
    // An empty "installation=" is refused as well; leaving the parameter out is what gives entries
    // with "mine" false.
    if (req.has_param("installation") && !kv::isInstallationId(mine))
      return error(res, 400, "installation is 32 lowercase hex characters");
    std::vector<BoardEntry> top;
    if (!store_.top(*mode, *level, *n, top)) {
      ++counters_.storeDown;
      return retryLater(res, 5, "the store is unavailable: ask again later");
    }
    // Made an array at once, so a level without entries answers [] and not null.
    json entries = json::array();
    for (const BoardEntry& e : top)
      entries.push_back({{"rank", e.rank},
                         {"name", e.name},
                         {"time", shortest(e.driven)},
                         {"health", shortest(e.health)},
                         {"date", utcDate(static_cast<std::int64_t>(e.uploaded / 1000000))},
                         {"id", e.id},
                         {"mine", !mine.empty() && e.installation == mine}});
    ++counters_.topsServed;
    answer(res, 200, {{"mode", boardModeName(*mode)}, {"level", *level}, {"entries", std::move(entries)}});
  });

  // The pattern has the form of a SHA-256 in lowercase hex, so a path with another kind of id does
  // not match and the store is not asked.
  s.Get(R"(/board/ghosts/([0-9a-f]{64}))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    std::optional<std::string> file;
    if (!store_.ghost(id, file)) {
      ++counters_.storeDown;
      return retryLater(res, 5, "the store is unavailable: ask again later");
    }
    if (!file) return error(res, 404, "no ghost with this id is on the board");
    ++counters_.ghostsServed;
    res.status = 200;
    // Named by its own bytes: it never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(std::move(*file), "application/octet-stream");
  });
}

}  // namespace collector
