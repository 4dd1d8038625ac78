// The board of bests' WORLD view against a world board on 127.0.0.1: the
// level's top ten with the player's own row marked, the level chooser, what
// it says when the board cannot be used, WATCH of a downloaded ghost (and the
// downloads it refuses), and RACE of a world ghost with its undoing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/services/data_dir.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/sha256.h"
#include "game/menus/bests_board.h"
#include "game/replay/replay_library.h"
#include "game/replay/world_ghosts.h"
#include "tests/content/menus/board_peer.h"
#include "tests/content/menus/menu_world.h"

using menutest::BoardPeer;
using menutest::MenuWorld;

namespace {

// A port of 127.0.0.1 that nothing listens on.
int freePort() {
  // The port in the address stays 0, which makes the system choose a free one at bind; getsockname
  // reads the choice back. The socket never listens and is closed before the return, so a
  // connection to the port is refused. A failed step gives 0.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), n) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

const std::string kBoard = "PopupCanvas/BestsBoard/Frame/Card/";
const std::string kWorld = kBoard + "WorldView/";
// Round brackets give 32 times the letter c; braces would make a text of two characters.
const std::string kMe(32, 'c');

// The smallest won drive these tests need: one input held for three steps, which agrees with
// header.steps, and one pose. Nothing comes from the system clock, so equal arguments give equal
// replays; a different time or level is what tells two ghosts apart.
replay::Replay win(GAME_MODES mode, int level, float driven) {
  replay::Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.mode = mode;
  r.header.level = level;
  r.header.outcome = replay::Outcome::Won;
  r.header.clock = r.header.driven = driven;
  r.header.stars = 3;
  r.header.recordedAt = 1798156800;
  r.header.steps = 3;
  r.inputs = {{replay::StepInput{}, 3}};
  r.poses = {replay::Pose{}};
  return r;
}

// The menus on a board at `base` (none: offline), the WORLD view open.
struct WorldMenus {
  MenuWorld m;
  // The order matters: the services exist only after the boot, and the board's address and the
  // player's id have to be set before the WORLD view opens, since opening it sends the first
  // request.
  explicit WorldMenus(const std::string& base) {
    m.boot();
    m.w->services().worldBoard = base;
    m.w->services().prefs->SetString("InstallationId", kMe);
    m.enterMenus();
    // EXPECT and not ASSERT, because ASSERT returns from its function and cannot be used in a
    // constructor.
    EXPECT_TRUE(m.press("MenuCanvas/MainMenu/Leaderboard"));
    EXPECT_TRUE(m.press(kBoard + "World"));
  }
  BestsBoard& board() { return *m.ui.object("PopupCanvas/BestsBoard")->GetComponent<BestsBoard>(); }
  // Frames run until the board has its answer (the web client works on its own thread).
  bool settle(const std::function<bool()>& done) {
    // At most 2500 rounds of one frame and 2 ms of sleep, so at least 5 seconds of real time
    // before it gives up. Without the sleep the frames could run out before the web client's
    // thread has answered.
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      m.w.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more look, since the last frame may have brought the answer.
    return done();
  }
  bool loaded() {
    // Ends on a failure as well as on a list; the caller has to check which of them it was.
    return settle([&] { return board().worldState() != BestsBoard::WorldState::Loading; });
  }
  std::string note() { return m.ui.text(kWorld + "Note"); }
  std::string ghostsDir() { return m.w->services().dataDirectory->file("world-ghosts"); }
};

}  // namespace

TEST(WorldBoardView, ShowsTheLevelsTopTenWithThePlayersOwnRowAndChoosesLevels) {
  BoardPeer peer;
  // Hashes of any two texts serve as ghost ids here, since this test downloads no ghost.
  const std::string a = kv::sha256Hex("a"), b = kv::sha256Hex("b");
  peer.setRows("career", 1,
               {{"Ace", 12.345, "2027-01-01", a, std::string(32, 'a')},
                {"Zo\xC3\xAB\x1B[2J", 13.5, "2027-01-02", b, kMe},
                {"", 71.25, "2027-01-02", b, std::string(32, 'b')},
                {"", 75, "2027-01-02", b, std::string(32, 'd')}});
  WorldMenus w(peer.base());
  EXPECT_EQ(w.m.ui.text(kBoard + "Title"), "WORLD BESTS");
  EXPECT_EQ(w.m.ui.text(kWorld + "Level"), "Career 1");
  ASSERT_TRUE(w.loaded());
  EXPECT_EQ(w.board().worldState(), BestsBoard::WorldState::Shown);
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "Status"));
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Rank"), "1");
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Name"), "Ace");
  // The third digit is dropped: 12.345 shows as 12.34.
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Time"), "12.34s");
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Date"), "2027-01-01");
  // The two bytes of the ë give one question mark and the escape character gives the other; the
  // printable rest stays. The mark "(you)" comes from the row's installation id, which is kMe, and
  // not from the name.
  EXPECT_EQ(w.m.ui.text(kWorld + "Row02/Name"), "Zo??[2J (you)") << "the player's own row, its name made safe";
  EXPECT_EQ(w.m.ui.text(kWorld + "Row03/Name"), "(no name)");
  // From a minute on, the time is split: 71.25 is 1 minute and 11.25 seconds. The 75 below shows
  // that the two decimals are filled up with zeros.
  EXPECT_EQ(w.m.ui.text(kWorld + "Row03/Time"), "1:11.25");
  EXPECT_EQ(w.m.ui.text(kWorld + "Row04/Time"), "1:15.00");
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "Row05"));
  EXPECT_TRUE(w.m.ui.isActive(kWorld + "Row01/Watch"));
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Race/Text"), "RACE");
  EXPECT_EQ(w.note(), "You race your own best here.");
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "RaceOwn"));
  ASSERT_FALSE(peer.asked().empty());
  // The request has to carry the player's own id.
  EXPECT_NE(peer.asked().back().find("installation=" + kMe), std::string::npos) << peer.asked().back();

  // The chooser: the controls and the arrow keys, round from career to mega.
  ASSERT_TRUE(w.m.press(kWorld + "Next"));
  EXPECT_EQ(w.m.ui.text(kWorld + "Level"), "Career 2");
  ASSERT_TRUE(w.loaded());
  EXPECT_EQ(w.m.ui.text(kWorld + "Status"), BestsBoard::kNoTimes);
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "Row01"));
  // From Career 2 the first tap leads to Career 1 and the second round the start to Mega 10, the
  // last level of the other mode.
  for (int i = 0; i < 2; ++i) {
    w.m.w->input().tapKey(kv::Key::Left);
    w.m.w.frames(2);
  }
  EXPECT_EQ(w.m.ui.text(kWorld + "Level"), "Mega 10");
  ASSERT_TRUE(w.loaded());
  // Career 1 was asked on the way and may reach the board after Mega 10 (the
  // requests run side by side): its late answer is not shown.
  const auto asked = peer.asked();
  // Searches all requests instead of taking the last, because their order of arrival is not fixed.
  // The & after each value keeps level=10 from matching a longer number.
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const std::string& q) {
    return q.find("level=10&") != std::string::npos && q.find("mode=mega&") != std::string::npos;
  })) << testing::PrintToString(asked);
  EXPECT_EQ(w.m.ui.text(kWorld + "Status"), BestsBoard::kNoTimes);
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "Row01"));
  ASSERT_TRUE(w.m.press(kWorld + "Next"));
  EXPECT_EQ(w.m.ui.text(kWorld + "Level"), "Career 1");

  // MINE is the local board as before; the arrow keys leave it alone.
  ASSERT_TRUE(w.m.press(kBoard + "Mine"));
  EXPECT_EQ(w.m.ui.text(kBoard + "Title"), "YOUR BESTS");
  EXPECT_FALSE(w.m.ui.isActive(kBoard + "WorldView"));
  EXPECT_TRUE(w.m.ui.isActive(kBoard + "Empty"));
  // Under WORLD this key would move on to Career 2; under MINE the chosen level has to stay 1.
  w.m.w->input().tapKey(kv::Key::Right);
  w.m.w.frames(2);
  EXPECT_EQ(w.board().worldLevel(), 1);
  // The back key closes the board from either view.
  ASSERT_TRUE(w.m.press(kBoard + "World"));
  w.m.ui.backKey();
  EXPECT_FALSE(w.m.ui.isActive("PopupCanvas/BestsBoard"));
  EXPECT_EQ(w.m.ui.screen(), MenuNames::MAIN_MENU);
}

TEST(WorldBoardView, SaysWhenTheBoardCannotBeUsedAndTheLocalBoardStillWorks) {
  BoardPeer peer;
  const std::string nobody = "http://127.0.0.1:" + std::to_string(freePort());
  // The status and the body matter only where the base is the peer's; the first two cases never
  // reach it.
  struct Case {
    const char* what;
    std::string base;
    int status;
    std::string body;
    std::string shown;
  } cases[] = {
      {"no board set", "", 200, "", BestsBoard::kOffline},
      {"nothing listening", nobody, 200, "", BestsBoard::kOffline},
      {"the board is busy", peer.base(), 503, "", "World board unavailable (HTTP 503)"},
      {"an answer that is no list", peer.base(), 200, "<html>hi</html>",
       "World board unavailable (its answer cannot be read)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the menus open, because the WORLD view asks for its list as soon as it is shown.
    peer.answerTop(c.status, c.body);
    WorldMenus w(c.base);
    MenuWorld* menus = &w.m;
    ASSERT_TRUE(w.loaded());
    EXPECT_TRUE(menus->ui.isActive(kWorld + "Status"));
    EXPECT_EQ(menus->ui.text(kWorld + "Status"), c.shown);
    EXPECT_FALSE(menus->ui.isActive(kWorld + "Row01"));
    // The player's own bests are there all the same.
    replay::ReplayLibrary(menus->w->services().dataDirectory->file("replays"), menus->w.log())
        .save(win(GAME_MODES::LEVEL, 2, 23.46f));
    // The drive was saved while the board was already open, so the board is closed and opened
    // again before its rows are read. The 23.46 seconds are cut to one decimal, 23.4.
    ASSERT_TRUE(menus->press(kBoard + "Mine"));
    ASSERT_TRUE(menus->press(kBoard + "Close"));
    ASSERT_TRUE(menus->press("MenuCanvas/MainMenu/Leaderboard"));
    EXPECT_EQ(menus->ui.text(kBoard + "Row01/Level"), "Career 2");
    EXPECT_EQ(menus->ui.text(kBoard + "Row01/Best"), "23.4s");
  }
}

TEST(WorldBoardView, WatchDownloadsTheGhostOncePlaysItAndRefusesBadDownloads) {
  // The two drives differ only in their time, which is enough to give their files different
  // hashes. Both are well-formed replays.
  const std::string good = replay::encode(win(GAME_MODES::LEVEL, 1, 41.5f));
  const std::string other = replay::encode(win(GAME_MODES::LEVEL, 1, 40.0f));
  const std::string junk = "<html>not a replay</html>";
  // The first case fails on the hash, although the file is a proper replay. In the second the hash
  // fits but the file is no replay, so a matching hash alone must not be enough.
  struct Case {
    const char* what;
    std::string id;     // the row's ghost
    std::string bytes;  // what the board sends for it (empty: 404)
    std::string note;   // what the board says then
  } cases[] = {
      {"another file than the row's", kv::sha256Hex(good), other,
       "The downloaded ghost is refused: it is not the board's verified drive."},
      {"no replay, under its own hash", kv::sha256Hex(junk), junk,
       "The downloaded ghost is refused: it is not the board's verified drive."},
      {"unknown to the board", kv::sha256Hex(good), "", "The ghost could not be downloaded (HTTP 404)."},
      {"the verified file", kv::sha256Hex(good), good, "Watching Ace's ghost\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardPeer peer;
    peer.setRows("career", 1, {{"Ace", 41.5, "2027-01-01", c.id, ""}});
    if (!c.bytes.empty()) peer.addGhost(c.id, c.bytes);
    WorldMenus w(peer.base());
    ASSERT_TRUE(w.loaded());
    // The request is static and outlives each WorldMenus, so one left by an earlier case would
    // pass for the result of this press.
    BestsBoard::watchRequest.clear();
    ASSERT_TRUE(w.m.press(kWorld + "Row01/Watch"));
    EXPECT_EQ(w.note(), "Downloading Ace's ghost\u2026");
    ASSERT_TRUE(w.settle([&] { return w.note() != "Downloading Ace's ghost\u2026"; }));
    EXPECT_EQ(w.note(), c.note);
    // Built from the same folder and id the board uses, so the file is looked for where the game
    // would keep it.
    const std::string kept = replay::WorldGhosts(w.ghostsDir(), w.m.w.log()).path(c.id);
    const bool verified = c.bytes == good;
    EXPECT_EQ(std::filesystem::exists(kept), verified) << "kept only when it is the verified file";
    // A refused download must leave no request behind, or the session would try to play a file
    // that was not kept.
    EXPECT_EQ(BestsBoard::watchRequest, verified ? kept : std::string());
    if (!verified) continue;
    // The session plays the request; a second WATCH needs no download.
    BestsBoard::watchRequest.clear();
    // Counted before the second press: an unchanged number proves that the kept file was used. No
    // settling is needed, as there is no answer to wait for.
    const std::size_t asked = peer.asked().size();
    ASSERT_TRUE(w.m.press(kWorld + "Row01/Watch"));
    EXPECT_EQ(BestsBoard::watchRequest, kept);
    EXPECT_EQ(peer.asked().size(), asked);
    BestsBoard::watchRequest.clear();
  }
}

TEST(WorldBoardView, RaceChoosesTheGhostStartsTheLevelAndCanBeUndone) {
  BoardPeer peer;
  const std::string five = replay::encode(win(GAME_MODES::LEVEL, 5, 50.0f));
  const std::string one = replay::encode(win(GAME_MODES::LEVEL, 1, 20.0f));
  // A drive of level 2 that is listed below under Career 1. Its hash fits its row, so only the
  // level in its header can give it away.
  const std::string wrong = replay::encode(win(GAME_MODES::LEVEL, 2, 20.0f));
  peer.setRows("career", 5, {{"Ace", 50, "2027-01-01", kv::sha256Hex(five), ""}});
  peer.setRows("career", 1,
               {{"Bo", 20, "2027-01-01", kv::sha256Hex(one), ""}, {"Cy", 20, "2027-01-01", kv::sha256Hex(wrong), ""}});
  peer.addGhost(kv::sha256Hex(five), five);
  peer.addGhost(kv::sha256Hex(one), one);
  peer.addGhost(kv::sha256Hex(wrong), wrong);
  WorldMenus w(peer.base());
  kv::PreferenceStore& prefs = *w.m.w->services().prefs;

  // A level not open yet: the choice is kept for when it is.
  w.board().showLevel(GAME_MODES::LEVEL, 5);
  ASSERT_TRUE(w.loaded());
  ASSERT_TRUE(w.m.press(kWorld + "Row01/Race"));
  // The choice is stored only after the download, so the test waits for the preference itself.
  ASSERT_TRUE(w.settle([&] { return replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 5).has_value(); }));
  EXPECT_EQ(replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 5)->name, "Ace");
  EXPECT_EQ(w.note(), "You race Ace's ghost here. Open Career 5 to race it.");
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Race/Text"), "RACING");
  EXPECT_TRUE(w.m.ui.isActive(kWorld + "RaceOwn"));
  ASSERT_TRUE(w.m.press(kWorld + "RaceOwn"));
  // RaceOwn has to remove the stored choice as well as change the texts, otherwise the level would
  // still start with Ace's ghost.
  EXPECT_FALSE(replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 5));
  EXPECT_EQ(w.m.ui.text(kWorld + "Row01/Race/Text"), "RACE");
  EXPECT_EQ(w.note(), "You race your own best here.");
  EXPECT_FALSE(w.m.ui.isActive(kWorld + "RaceOwn"));

  // A ghost of another level than its row's is not raced.
  w.board().showLevel(GAME_MODES::LEVEL, 1);
  ASSERT_TRUE(w.loaded());
  ASSERT_TRUE(w.m.press(kWorld + "Row02/Race"));
  ASSERT_TRUE(w.settle([&] { return w.note() == "This ghost cannot be raced on Career 1."; })) << w.note();
  // The refusal must come before anything is stored.
  EXPECT_FALSE(replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 1));

  // An open level starts with the ghost chosen.
  ASSERT_TRUE(w.m.press(kWorld + "Row01/Race"));
  // Covers both waits, the download and the change to the level's scene.
  ASSERT_TRUE(w.settle([&] { return w.m.w->activeSceneName() == "MegaRamp_City"; }));
  // ASSERT, because the next line looks into the optional, which must not be empty.
  ASSERT_TRUE(replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 1));
  EXPECT_EQ(replay::chosenRaceGhost(prefs, GAME_MODES::LEVEL, 1)->id, kv::sha256Hex(one));
  EXPECT_EQ(MConstants::CurrentGameMode, GAME_MODES::LEVEL);
  EXPECT_EQ(MConstants::CurrentLevelNumber, 1);
}
