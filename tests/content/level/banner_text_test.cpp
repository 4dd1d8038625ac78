// The start arch's banner carries the level's name, in letters drawn by code.
#include <gtest/gtest.h>

#include "content/level/banner_text.h"
#include "tests/content/level/level_run.h"

namespace {

bool ink(const kv::Texture& t, int x, int y) { return t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4] > 128; }

}  // namespace

TEST(BannerText, LettersInInkOnTheGroundUpperAndLowerCaseAlike) {
  const auto upper = content::level::bannerTextTexture("HI", kv::Color::white(), kv::Color::black());
  const auto lower = content::level::bannerTextTexture("hi", kv::Color::white(), kv::Color::black());
  EXPECT_EQ(upper->rgba, lower->rgba);
  ASSERT_EQ(upper->rgba.size(), static_cast<std::size_t>(upper->width) * upper->height * 4);
  EXPECT_FLOAT_EQ(static_cast<float>(upper->width) / upper->height, content::level::bannerTextAspect("HI"));
  // The margin is ground; H's left stroke runs its full height; the gap
  // between the letters is ground; I's stem is its middle column.
  const int cell = upper->height / 11, top = 2 * cell;
  EXPECT_FALSE(ink(*upper, cell, top + cell));
  for (int row = 0; row < 7; ++row) EXPECT_TRUE(ink(*upper, 2 * cell + 1, top + row * cell + 1)) << row;
  EXPECT_FALSE(ink(*upper, 7 * cell + 1, top + 3 * cell + 1));
  EXPECT_TRUE(ink(*upper, 10 * cell + 1, top + 3 * cell + 1));
  const auto blank = content::level::bannerTextTexture("#", kv::Color::white(), kv::Color::black());
  for (std::size_t i = 0; i < blank->rgba.size(); i += 4) ASSERT_EQ(blank->rgba[i], 0) << "unknown signs are spaces";
}

TEST(BannerText, TheStartArchNamesTheLevel) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 1, false);
  run.frame();
  kv::GameObject* name = nullptr;
  for (kv::MeshRenderer* r : run.engine().findObjectsOfType<kv::MeshRenderer>())
    if (r->gameObject().name == "BannerName") name = &r->gameObject();
  ASSERT_NE(name, nullptr);
  const auto material = name->GetComponent<kv::MeshRenderer>()->material();
  ASSERT_TRUE(material && material->mainTexture);
  EXPECT_EQ(material->mainTexture->name, "Banner: " + content::loadLevelContent().career[0].name);
}
