// Designer lists are checked: an index the data does not cover is a clear
// error, logged with the component when it happens inside a callback.
#include <gtest/gtest.h>

#include "engine/core/designer_list.h"
#include "tests/support/test_world.h"

using namespace kv;

namespace {

TEST(DesignerList, IndexingIsChecked) {
  List<int> levels{10, 20, 30};
  EXPECT_EQ(levels[0], 10);
  EXPECT_EQ(levels[2], 30);
  EXPECT_EQ(levels.Length(), 3);
  EXPECT_THROW(levels[3], ListIndexError);
  EXPECT_THROW(levels[-1], ListIndexError);
  try {
    (void)levels[7];
  } catch (const ListIndexError& e) {
    EXPECT_STREQ(e.what(), "index 7 is outside a designer list of 3 entries");
  }
}

TEST(DesignerList, BadIndexInACallbackIsLoggedAndTheFrameGoesOn) {
  test::TestWorld w;
  struct Picker : Component {
    List<std::string> cameras{"intro"};
    int ticks = 0;
    void Update() override {
      ++ticks;
      (void)cameras[4];
    }
  };
  auto& p = w->createObject("level").AddComponent<Picker>();
  w.frames(2);
  EXPECT_EQ(p.ticks, 2);
  EXPECT_EQ(w.logs().count("index 4 is outside a designer list of 1 entries"), 2u);
}

}  // namespace
