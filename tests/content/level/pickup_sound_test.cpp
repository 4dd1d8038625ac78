// The pickup's sound plays each time the kit it watches is taken.
#include <gtest/gtest.h>

#include "content/level/scene_parts.h"
#include "engine/audio/audio.h"
#include "tests/support/test_world.h"

// Takes the kit by switching its inner object off: the sound on the outer object plays once for
// each switch-off and stays silent at the start and on the return, so the count goes 0, 1, 1, 2.
TEST(PickupSound, PlaysOnEveryPickNotWhenTheKitComesBack) {
  kv::test::TestWorld w;
  auto& kit = w->createObject("Kit");
  auto& inner = w->createObject("Inner", &kit);
  auto& source = kit.AddComponent<kv::AudioSource>();
  kit.AddComponent<content::level::PickupSound>().watched = &inner;
  w.frames(2);
  EXPECT_EQ(source.playCount(), 0u);
  inner.SetActive(false);
  w.frames(2);
  EXPECT_EQ(source.playCount(), 1u);
  inner.SetActive(true);
  w.frames(2);
  EXPECT_EQ(source.playCount(), 1u);
  inner.SetActive(false);
  w.frames(1);
  EXPECT_EQ(source.playCount(), 2u);
}
