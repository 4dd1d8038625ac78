// Uploads to a world board on 127.0.0.1: the board's answers (accepted,
// refused for good, later), the switch, a hold, a restart with uploads
// waiting and a newer best replacing the one waiting.
#include "engine/services/board_uploads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/services/files.h"
#include "tests/engine/services/service_test_support.h"
#include "tests/support/fake_board.h"
#include "tests/support/down_port.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using test::Board;
using test::Posted;
using test::Reply;

using ::test::DownPort;

// Stands in for the installation id; the tests check that the board gets exactly this value with
// an upload.
constexpr const char* kId = "0123456789abcdef0123456789abcdef";

// Gives each test its own scratch folder and captured log. Every BoardUploads built from config()
// in one test uses the same folder, so destroying one and building another acts as a restart.
class BoardUploadsTest : public ::testing::Test {
 protected:
  BoardUploadsConfig config(const std::string& url) const {
    BoardUploadsConfig c;
    c.boardUrl = url;
    c.folder = dir.file("board-uploads");
    c.installationId = kId;
    // Retries come after 0.05 to 0.2 s, far inside the 10 s that waitForPosts() and settle() are
    // given, so a second attempt fits in a test.
    c.retryInitialSeconds = 0.05;
    c.retryMaxSeconds = 0.2;
    c.requestTimeoutSeconds = 10;
    return c;
  }
  // The error_code overload makes a missing folder read as an empty list instead of throwing.
  // Directory order is unspecified, hence the sort before lists are compared.
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("board-uploads"), ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string fileText(const std::string& name) const {
    // A failed read isn't reported here; the caller's comparison of the text has to catch it.
    std::string text;
    (void)readWholeFile(dir.file("board-uploads/" + name), text);
    return text;
  }

  // Fixture members outlive the locals of a test body, so the uploader is gone before its folder
  // is removed and its log destroyed.
  test::ScratchDir dir;
  test::QuietLog log;
};

// Waits (bounded) for the board to have seen n uploads.
bool waitForPosts(const Board& board, std::size_t n, double seconds = 10) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (board.posted().size() < n && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Counts afresh, so a post that arrives just as the time runs out still passes.
  return board.posted().size() >= n;
}

TEST_F(BoardUploadsTest, AnAcceptanceOrAFinalRefusalIsDoneWithAndAnythingElseIsSentAgain) {
  // 31 bytes come before the x's, among them a newline and an escape byte, which makes 331 in all:
  // enough to need both cutting and escaping.
  const std::string longReason = "the rerun ended\n\x1b[31melsewhere " + std::string(300, 'x');
  struct Case {
    Reply reply;
    bool sentAgain;  // the upload waited and went again (answered 200 then)
    const char* logged;
  };
  const Case cases[] = {
      {{200, R"({"accepted":true,"time":12.5,"rank":4,"best":true})", ""}, false, "time 12.500 s, rank 4"},
      {{422, R"({"error":"the clock differs"})", ""}, false, "refused: the board answered 422: \"the clock differs\""},
      {{400, R"({"error":"bad name"})", ""}, false, "answered 400"},
      {{413, "too large", ""}, false, "answered 413: \"too large\""},
      {{503, R"({"error":"busy"})", "0"}, true, "not sent (the board answered 503: \"busy\")"},
      {{500, "", ""}, true, "answered 500: no reason given"},
      {{404, "", ""}, true, "answered 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.status);
    Board board;
    // Covers one answer only; the repeat of a 5xx or 404 case gets the board's ordinary 200.
    board.answerNext(c.reply);
    // The log is shared by all the cases, so an earlier case's line could otherwise satisfy this
    // one's check.
    log.lines.clear();
    {
      BoardUploads uploads(log.log, config(board.url()));
      ASSERT_TRUE(uploads.submit("career-3.kvr", "KVR bytes"));
      // Has to come before settle(), which returns false while an upload is waiting for its
      // back-off. Waiting for the second post gets past that point.
      ASSERT_TRUE(waitForPosts(board, c.sentAgain ? 2 : 1));
      EXPECT_TRUE(uploads.settle(10));
      // The || binds before the ?:, so a 503 that was sent again counts as 1 accepted and 0
      // refused, while a 422 counts as 0 and 1.
      EXPECT_EQ(uploads.accepted(), c.reply.status == 200 || c.sentAgain ? 1u : 0u);
      EXPECT_EQ(uploads.refused(), c.reply.status == 200 || c.sentAgain ? 0u : 1u);
    }
    // A refused upload's file must go too, or the next case, which uses the same folder, would
    // send it again.
    EXPECT_TRUE(filesInFolder().empty());
    const std::vector<Posted> posted = board.posted();
    EXPECT_EQ(posted.size(), c.sentAgain ? 2u : 1u);
    for (const Posted& p : posted) {
      EXPECT_EQ(p.body, "KVR bytes");
      EXPECT_EQ(p.installation, kId);
      EXPECT_EQ(p.contentType, "application/octet-stream");
      EXPECT_FALSE(p.hasName);
    }
    EXPECT_TRUE(log.lines.contains(c.logged)) << c.logged;
  }

  // A refusal's reason is cut at 200 bytes, and arrives in the log as one line.
  Board board;
  board.answerNext({422, nlohmann::json{{"error", longReason}}.dump(), ""});
  log.lines.clear();
  BoardUploads uploads(log.log, config(board.url()));
  uploads.submit("mega-2.kvr", "KVR");
  ASSERT_TRUE(waitForPosts(board, 1));
  uploads.settle(10);
  std::string line;
  // If no line matches, the text stays empty and the two searches for expected text below fail.
  for (const auto& r : log.lines.records())
    if (r.message.find("refused") != std::string::npos) line = r.message;
  // The newline and escape byte must show up as visible escape text, not as raw control
  // characters.
  EXPECT_NE(line.find("\\n\\x1b[31melsewhere xxx"), std::string::npos) << line;
  // 331 - 300 = 31 bytes of lead-in, so 200 - 31 = 169 x's are kept; a run of 170 would mean the
  // cut came too late.
  const std::size_t kept = 200 - (longReason.size() - 300);  // the x's within the first 200 bytes
  EXPECT_NE(line.find(std::string(kept, 'x') + "...\""), std::string::npos) << line;
  EXPECT_EQ(line.find(std::string(kept + 1, 'x')), std::string::npos) << line;
}

TEST_F(BoardUploadsTest, TheNameGoesWithTheUploadWhenTheBoardWouldTakeIt) {
  Board board;
  BoardUploadsConfig c = config(board.url());
  c.playerName = "Ace Driver-2.0_";
  BoardUploads uploads(log.log, c);
  uploads.submit("career-1.kvr", "one");
  // The first upload must have reached the board before the name changes, or it could go out under
  // the later one.
  ASSERT_TRUE(waitForPosts(board, 1));
  uploads.setPlayerName("x&installation=1");  // not a name: the upload goes without one
  uploads.submit("career-2.kvr", "two");
  ASSERT_TRUE(waitForPosts(board, 2));
  uploads.settle(10);
  const auto posted = board.posted();
  EXPECT_EQ(posted[0].name, "Ace Driver-2.0_");
  // The "&installation=1" inside the rejected name must not have displaced the real id.
  EXPECT_EQ(posted[1].installation, kId);
  EXPECT_FALSE(posted[1].hasName);
  EXPECT_TRUE(log.lines.contains("sent without it"));
}

TEST_F(BoardUploadsTest, SwitchedOffNothingIsTakenInAndNothingIsSent) {
  Board board;
  BoardUploadsConfig c = config(board.url());
  c.enabled = false;
  // One left waiting by a run before the switch went off.
  ASSERT_TRUE(makeDirectories(c.folder));
  // Put straight into the folder, so the uploader can learn of it only by looking there.
  ASSERT_TRUE(writeFileAtomically(c.folder + "/mega-1.kvr", "earlier"));
  {
    BoardUploads uploads(log.log, c);
    EXPECT_FALSE(uploads.submit("career-1.kvr", "now"));
    EXPECT_FALSE(uploads.settle(2));
    // Longer than the 0.2 s maximum back-off, so a retry timer that ignored the switch would have
    // shown itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(board.posted().empty());
    // The rejected career-1.kvr must leave no file behind.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"mega-1.kvr"});
    // On again: what waits goes.
    uploads.setEnabled(true);
    // No new submit is needed: switching on is enough to send the file that was waiting.
    EXPECT_TRUE(uploads.settle(10));
  }
  ASSERT_EQ(board.posted().size(), 1u);
  EXPECT_EQ(board.posted()[0].body, "earlier");
  EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(BoardUploadsTest, HeldNothingIsSentAndTheUploadStaysForLater) {
  Board board;
  BoardUploads uploads(log.log, config(board.url()));
  // Set before the submit, so no attempt can start in between.
  uploads.setHeld(true);
  // Unlike the switch, a hold still takes uploads in and stores them; only the sending stops.
  ASSERT_TRUE(uploads.submit("career-4.kvr", "held"));
  EXPECT_FALSE(uploads.settle(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(board.posted().empty());
  EXPECT_EQ(filesInFolder(), std::vector<std::string>{"career-4.kvr"});
  uploads.setHeld(false);
  EXPECT_TRUE(uploads.settle(10));
  EXPECT_EQ(board.posted().size(), 1u);
}

TEST_F(BoardUploadsTest, AnUploadWaitsThroughNoNetworkAndARestartAndANewerBestReplacesIt) {
  {
    // Declared before the uploader, so it is destroyed after it and the port stays down for the
    // whole run.
    DownPort down;
    BoardUploads uploads(log.log, config(down.url()));
    ASSERT_TRUE(uploads.submit("career-3.kvr", "older best"));
    ASSERT_TRUE(uploads.submit("career-5.kvr", "another level"));
    EXPECT_FALSE(uploads.settle(10));  // tried, and waits for its back-off
    ASSERT_TRUE(uploads.submit("career-3.kvr", "newer best"));
    EXPECT_FALSE(uploads.settle(10));
    // Submitting career-3.kvr twice leaves a single entry, because an upload is known by its file
    // name.
    EXPECT_EQ(uploads.waiting(), (std::vector<std::string>{"career-3.kvr", "career-5.kvr"}));
  }
  EXPECT_TRUE(log.lines.contains("career-3.kvr not sent"));
  EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"career-3.kvr", "career-5.kvr"}));
  EXPECT_EQ(fileText("career-3.kvr"), "newer best");

  // The next run: a board that is busy first (Retry-After honoured), then takes them.
  Board board;
  board.answerNext({503, R"({"error":"rate limited"})", "1"});
  BoardUploadsConfig c = config(board.url());
  // Taken before the uploader exists, because it may send what it finds in the folder at once.
  const auto start = Clock::now();
  BoardUploads uploads(log.log, c);
  // Three posts: career-3 turned away, career-3 repeated, then career-5.
  ASSERT_TRUE(waitForPosts(board, 3));
  EXPECT_TRUE(uploads.settle(10));
  const auto posted = board.posted();
  EXPECT_EQ(posted[0].body, "newer best");
  EXPECT_EQ(posted[1].body, "newer best");
  // The uploader's own back-off ends at 0.2 s, so a gap this long can only come from the board's 1
  // s; 900 ms leaves some slack.
  EXPECT_GE(posted[1].at - start, std::chrono::milliseconds(900));  // not before its Retry-After
  EXPECT_EQ(posted[2].body, "another level");
  EXPECT_TRUE(filesInFolder().empty());
}

TEST(BoardUploadNames, OnlyPlainFileNamesAreTaken) {
  for (const char* good : {"career-3.kvr", "mega-12.kvr", "a_b.kvr"}) EXPECT_TRUE(BoardUploads::isUploadName(good)) << good;
  // In turn: empty, no stem, a temporary's suffix, a parent path, a subfolder, a space, no
  // extension.
  for (const char* bad : {"", ".kvr", "career-3.kvr.tmp-1", "../career-3.kvr", "a/b.kvr", "career 3.kvr", "career-3"})
    EXPECT_FALSE(BoardUploads::isUploadName(bad)) << bad;
}

}  // namespace
}  // namespace kv
