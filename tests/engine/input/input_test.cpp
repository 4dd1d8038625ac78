// The frame's input as the game sees it, and a capture (a full-screen ad
// over the game) that takes it: held keys come up for the game, nothing
// reaches it while captured, and a key held through the capture stays
// hidden until it is released.
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace {

using kv::Key;

struct Seen {
  bool down, held, up;
  bool operator==(const Seen&) const = default;
};

Seen seen(const kv::Input& in, Key k) { return {in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k)}; }

TEST(Input, KeysComeDownAreHeldAndGoUpAndATapIsSeenOnce) {
  kv::Input in;
  in.pressKey(Key::W);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::W), (Seen{true, true, false}));
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::W), (Seen{false, true, false}));
  in.releaseKey(Key::W);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::W), (Seen{false, false, true}));
  in.tapKey(Key::Escape);
  in.latchFrame();
  EXPECT_TRUE(in.backKeyDown());
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::Escape), (Seen{false, false, true}));
  in.pressKey(Key::R);
  in.releaseKey(Key::R);  // both between two frames
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{true, false, true}));
}

TEST(Input, ACaptureTakesEveryKeyTouchAndAxisFromTheGame) {
  kv::Input in;
  in.pressKey(Key::R);  // held before the capture: the game sees it go up
  in.setAxes(0.5f, 1, 0);
  in.latchFrame();
  ASSERT_TRUE(in.GetKey(Key::R));

  in.setCaptured(true);
  in.tapKey(Key::Escape);
  in.setTouches({kv::Touch{}});
  in.addWheel(2);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{false, false, true}));
  EXPECT_FALSE(in.backKeyDown());
  EXPECT_TRUE(in.capturedKeyDown(Key::Escape)) << "the holder of the capture sees the key";
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_EQ(in.mouseWheel(), 0);
  EXPECT_EQ(in.axisThrottle(), 0);
  in.pressKey(Key::Space);  // pressed and held during the capture
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{false, false, false}));
  EXPECT_EQ(seen(in, Key::Space), (Seen{false, false, false}));

  // Released: keys still held stay hidden until let go, then work again.
  in.setCaptured(false);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{false, false, false}));
  EXPECT_EQ(seen(in, Key::Space), (Seen{false, false, false}));
  EXPECT_EQ(in.axisThrottle(), 1);
  in.releaseKey(Key::R);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{false, false, false})) << "no up for a key the game saw go up already";
  in.pressKey(Key::R);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::R), (Seen{true, true, false}));
  EXPECT_EQ(seen(in, Key::Space), (Seen{false, false, false}));
  in.releaseKey(Key::Space);
  in.latchFrame();
  in.pressKey(Key::Space);
  in.latchFrame();
  EXPECT_EQ(seen(in, Key::Space), (Seen{true, true, false}));
}

}  // namespace

TEST(Input, TypedTextIsSeenForOneFrameAndAFloodIsCut) {
  kv::Input in;
  in.typeText("Ac");
  in.typeText("e");
  in.latchFrame();
  EXPECT_EQ(in.typedText(), "Ace");
  in.latchFrame();
  EXPECT_EQ(in.typedText(), "");
  for (int i = 0; i < 100; ++i) in.typeText("0123456789");
  in.latchFrame();
  EXPECT_EQ(in.typedText().size(), kv::Input::kMaxTypedBytes);
}
