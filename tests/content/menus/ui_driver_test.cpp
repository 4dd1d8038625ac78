// The tests' UI driver: what it reports when a control cannot be used.
#include "tests/support/ui_driver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "content/ui/ui_builder.h"
#include "tests/support/test_world.h"

namespace {

class Counter : public kv::Component {
 public:
  // Counts calls to Hit, so a test can tell a press that ran the operation from one that was
  // merely reported.
  int presses = 0;
  Counter() { expose("Hit", &Counter::Hit); }
  void Hit() { ++presses; }
};

// The scene builder runs inside loadSceneNow, so counter is null until the constructor's last
// line. The lambda captures this, which ties the registered scene to this fixture's address.
struct Fixture {
  kv::test::TestWorld w;
  kv::test::UiDriver ui{w.engine()};
  Counter* counter = nullptr;
  Fixture() {
    w->registerScene("S", [this](kv::Engine& e) {
      counter = &e.createObject("Counter").AddComponent<Counter>();
      auto& canvas = content::ui::canvas(e, "Canvas");
      content::ui::button(e, canvas, "Go", content::ui::centered(0, 0, 100, 50), "GO", {}, counter, "Hit");
      // Bound to the same Hit as Go, so a press that wrongly got through would show up in the
      // counter.
      auto& hidden = content::ui::button(e, canvas, "Hidden", content::ui::centered(0, 0, 100, 50), "", {}, counter, "Hit");
      hidden.gameObject().SetActive(false);
      content::ui::label(e, canvas, "Note", content::ui::centered(0, 0, 100, 50), "hello");
    });
    w->loadSceneNow("S");
  }
};

}  // namespace

TEST(UiDriver, PressesControlsAndReadsLabelsByPath) {
  Fixture f;
  EXPECT_TRUE(f.ui.press("Canvas/Go"));
  EXPECT_EQ(f.counter->presses, 1);
  EXPECT_EQ(f.ui.text("Canvas/Go"), "GO");  // the caption below the button
  EXPECT_EQ(f.ui.text("Canvas/Note"), "hello");
  EXPECT_TRUE(f.ui.isActive("Canvas/Go"));
  EXPECT_FALSE(f.ui.isActive("Canvas/Hidden"));
  EXPECT_EQ(f.ui.screen(), std::nullopt);
  // Finds the control by its operation name instead of its path. The counter going from 1 to 2
  // shows that a single press took place.
  EXPECT_EQ(content::ui::pressControlBoundTo(f.w.engine(), "Hit"), content::ui::PressOutcome::Pressed);
  EXPECT_EQ(f.counter->presses, 2);
}

TEST(UiDriver, FailsTheTestWithTheReason) {
  Fixture f;
  // The macro catches the failure the driver reports and requires exactly one whose text contains
  // the given words.
  EXPECT_NONFATAL_FAILURE(f.ui.press("Canvas/Hidden"), "not usable");
  EXPECT_NONFATAL_FAILURE(f.ui.press("Canvas/Missing"), "no such object");
  EXPECT_NONFATAL_FAILURE(f.ui.press("Canvas/Note"), "not a button or toggle");
  EXPECT_NONFATAL_FAILURE(f.ui.text("Canvas/Missing"), "No label");
  EXPECT_EQ(f.counter->presses, 0);
  EXPECT_EQ(content::ui::pressControlBoundTo(f.w.engine(), "Nothing"), content::ui::PressOutcome::NotFound);
}
