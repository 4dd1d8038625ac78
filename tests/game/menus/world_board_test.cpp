// The world board's answers as the game reads them: the top list checked row
// by row and the names made safe for the menus' font.
#include "game/menus/world_board.h"

#include <gtest/gtest.h>

#include "engine/services/sha256.h"

namespace world_board {
namespace {

// LEVEL becomes "career" and MEGA becomes "mega" in the query. A slash at the end of the base
// address is not doubled, and an empty installation id adds no parameter.
TEST(WorldBoardClient, Addresses) {
  const std::string id = kv::sha256Hex("x");
  EXPECT_EQ(topUrl("http://127.0.0.1:9000", GAME_MODES::LEVEL, 3, ""),
            "http://127.0.0.1:9000/board/top?mode=career&level=3&n=10");
  EXPECT_EQ(topUrl("http://127.0.0.1:9000/", GAME_MODES::MEGA, 2, std::string(32, 'a')),
            "http://127.0.0.1:9000/board/top?mode=mega&level=2&n=10&installation=" + std::string(32, 'a'));
  // This id is 15 + 17 = 32 characters long, the same length as the accepted one above. Length
  // alone is therefore not enough, and the text cannot slip a parameter of its own into the query.
  EXPECT_EQ(topUrl("http://h", GAME_MODES::LEVEL, 1, "x&installation=" + std::string(17, 'a')),
            "http://h/board/top?mode=career&level=1&n=10")
      << "an installation id that is none is left out";
  EXPECT_EQ(ghostUrl("http://h:1", id), "http://h:1/board/ghosts/" + id);
}

TEST(WorldBoardClient, TheTopListRowByRow) {
  const std::string a = kv::sha256Hex("a"), b = kv::sha256Hex("b"), c = kv::sha256Hex("c");
  // Six entries arrive in the rank order 2, 1, 3, 4, 0, 5. Rank 3 has a text as its time, rank 4
  // an id that is no hash, and rank 0 is below the first place, so ranks 1, 2 and 5 remain,
  // sorted.
  const std::string body = R"({"mode":"career","level":3,"entries":[)"
                           R"({"rank":2,"name":"Bo","time":13.5,"health":40.5,"date":"2027-01-02","id":")" + b +
                           R"(","mine":true},)"
                           R"({"rank":1,"name":"Ace","time":12.345,"health":0.0,"date":"2027-01-01","id":")" + a +
                           R"(","mine":false},)"
                           R"({"rank":3,"name":"","time":"fast","date":"x","id":")" + c + R"("},)"
                           R"({"rank":4,"name":"Cy","time":15,"date":"<b>","id":"../../etc"},)"
                           R"({"rank":0,"name":"Zero","time":15,"id":")" + c + R"("},)"
                           R"({"rank":5,"time":16,"date":"2027-13-99x","id":")" + c + R"("}]})";
  const auto rows = parseTop(body, GAME_MODES::LEVEL, 3);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u) << "rows without a time, a ghost id or a rank are dropped";
  EXPECT_EQ((*rows)[0].rank, 1);
  EXPECT_EQ((*rows)[0].name, "Ace");
  EXPECT_FLOAT_EQ((*rows)[0].time, 12.345f);
  EXPECT_EQ((*rows)[0].date, "2027-01-01");
  EXPECT_EQ((*rows)[0].id, a);
  EXPECT_FALSE((*rows)[0].mine);
  EXPECT_TRUE((*rows)[1].mine);
  EXPECT_FLOAT_EQ((*rows)[1].health, 40.5f);
  // Rank 5 lacks a name and has a malformed date, but neither costs it its place: the name gets a
  // placeholder and the date becomes empty.
  EXPECT_EQ((*rows)[2].name, "(no name)");
  EXPECT_EQ((*rows)[2].date, "") << "no date shows as none";

  struct Case {
    const char* what;
    std::string body;
  } refused[] = {
      {"not JSON", "<html>502 Bad Gateway</html>"},
      {"another level", R"({"mode":"career","level":4,"entries":[]})"},
      {"another mode", R"({"mode":"mega","level":3,"entries":[]})"},
      {"no entries", R"({"mode":"career","level":3})"},
      {"entries that are no list", R"({"mode":"career","level":3,"entries":{}})"},
      {"a list", "[]"},
  };
  // A refused reply gives an empty optional. An empty list for the right mode and level, tested
  // next, gives a present result with no rows, so callers can tell a failure from a board without
  // times.
  for (const Case& c : refused) EXPECT_FALSE(parseTop(c.body, GAME_MODES::LEVEL, 3)) << c.what;
  const auto none = parseTop(R"({"mode":"mega","level":3,"entries":[]})", GAME_MODES::MEGA, 3);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  std::string many = R"({"mode":"career","level":1,"entries":[)";
  // Twelve valid rows sharing one ghost id are cut to kTopRows. Repeated ids do not drop a row.
  for (int i = 1; i <= 12; ++i)
    many += std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i) + R"(,"time":1,"id":")" + a + "\"}";
  EXPECT_EQ(parseTop(many + "]}", GAME_MODES::LEVEL, 1)->size(), static_cast<std::size_t>(kTopRows));
}

TEST(WorldBoardClient, NamesKeepOnlyWhatTheFontDraws) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Ace", "Ace"},
      {"Max_Power-2.0 x", "Max_Power-2.0 x"},
      {"", "(no name)"},
      {"Zo\xC3\xAB", "Zo?"},                    // two bytes, one character
      {"\xE2\x80\xAE" "evil", "?evil"},         // a right-to-left override
      {"a\nb\tc\x1B[2J", "a?b?c?[2J"},          // control characters
      {"\xFF\xFE" "x", "??x"},                   // bytes that are no text
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},  // sixteen: shown whole
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP\u2026"},
  };
  // A replaced character costs one "?" however many bytes it has, while broken bytes cost one
  // each. The override case splits its literal because the "e" of "evil" would otherwise be read
  // as another hex digit of the escape.
  for (const Case& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace world_board
