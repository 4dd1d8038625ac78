// Text in a box: the nine alignments, wrapping and line breaks, UTF-8.
#include <filesystem>

#include <gtest/gtest.h>

#include "frontend/font.h"

namespace frontend {
namespace {

// Loads only the regular face, so every layout here uses face 0. Where the font file is absent the
// tests are skipped, not failed.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kFontRegular)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string error;
    ASSERT_EQ(atlas.addFace(kFontRegular, error), 0) << error;
  }
  FontAtlas atlas;
  // Spans x 100 to 500 and y 100 to 300. The offset from zero shows up a layout that forgets the
  // box's origin.
  const Rect box{100, 100, 400, 200};
};

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheBlockInTheBox) {
  struct Case {
    kv::TextAnchor a;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  const Case cases[] = {{kv::TextAnchor::UpperLeft, 0, 0},   {kv::TextAnchor::UpperCenter, 1, 0},
                        {kv::TextAnchor::UpperRight, 2, 0},  {kv::TextAnchor::MiddleLeft, 0, 1},
                        {kv::TextAnchor::MiddleCenter, 1, 1}, {kv::TextAnchor::MiddleRight, 2, 1},
                        {kv::TextAnchor::LowerLeft, 0, 2},   {kv::TextAnchor::LowerCenter, 1, 2},
                        {kv::TextAnchor::LowerRight, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.a));
    const TextLayout t = layoutText(atlas, 0, "Level 12", 32, box, c.a);
    ASSERT_EQ(t.lines, 1);
    // Eight characters less the space.
    ASSERT_EQ(t.quads.size(), 7u);  // the space has no glyph
    const float left = t.bounds.x, right = t.bounds.xMax();
    if (c.column == 0) {
      EXPECT_NEAR(left, box.x, 1.0f);
    }
    if (c.column == 1) {
      EXPECT_NEAR((left + right) / 2, box.center().x, 1.0f);
    }
    if (c.column == 2) {
      EXPECT_NEAR(right, box.xMax(), 1.0f);
    }
    // The y axis points up, so the top row meets yMax, 300, and the bottom row meets y, 100.
    if (c.row == 0) {
      EXPECT_NEAR(t.bounds.yMax(), box.yMax(), 1e-3f);
    }
    if (c.row == 1) {
      EXPECT_NEAR(t.bounds.center().y, box.center().y, 1e-3f);
    }
    if (c.row == 2) {
      EXPECT_NEAR(t.bounds.y, box.y, 1e-3f);
    }
    // Single glyph quads may stick out a little past the box, so they get six pixels of slack,
    // more than the text bounds do.
    for (const GlyphQuad& g : t.quads) {
      EXPECT_GE(g.rect.x, box.x - 6);
      EXPECT_LE(g.rect.xMax(), box.xMax() + 6);
    }
  }
}

TEST_F(TextLayoutTest, WrapsBetweenWordsAndBreaksAtNewlines) {
  const TextLayout one = layoutText(atlas, 0, "Complete the course before the clock runs out", 30, box,
                                    kv::TextAnchor::UpperLeft);
  EXPECT_GE(one.lines, 2);
  EXPECT_LE(one.bounds.w, box.w + 1);
  // The last argument turns wrapping off: the same sentence then stays on one line and runs past
  // the 400 pixel box.
  const TextLayout unwrapped = layoutText(atlas, 0, "Complete the course before the clock runs out", 30, box,
                                          kv::TextAnchor::UpperLeft, false);
  EXPECT_EQ(unwrapped.lines, 1);
  EXPECT_GT(unwrapped.bounds.w, box.w);

  const TextLayout lines = layoutText(atlas, 0, "A\nB\n\nC", 30, box, kv::TextAnchor::UpperLeft);
  EXPECT_EQ(lines.lines, 4);
  // The newlines make four lines but no quads, so the indices 0, 1 and 2 are A, B and C.
  ASSERT_EQ(lines.quads.size(), 3u);
  EXPECT_GT(lines.quads[0].rect.y, lines.quads[1].rect.y);
  // From A to B is one line down and from B to C two. The factor 1.5 lies between, which leaves
  // room for letters of different heights and still fails if the empty line collapses.
  EXPECT_GT(lines.quads[1].rect.y - lines.quads[2].rect.y, 1.5f * (lines.quads[0].rect.y - lines.quads[1].rect.y))
      << "the empty line keeps its height";

  const TextLayout longWord = layoutText(atlas, 0, "Supercalifragilistic", 40, {0, 0, 50, 50}, kv::TextAnchor::UpperLeft);
  EXPECT_EQ(longWord.lines, 1) << "a single long word overflows instead of splitting";
}

TEST_F(TextLayoutTest, SizeScalesTheText) {
  const TextLayout small = layoutText(atlas, 0, "Gold", 20, box, kv::TextAnchor::MiddleLeft);
  const TextLayout big = layoutText(atlas, 0, "Gold", 40, box, kv::TextAnchor::MiddleLeft);
  // Widths may differ by up to two pixels from an exact doubling, while the height has to scale
  // almost exactly.
  EXPECT_NEAR(big.bounds.w, 2 * small.bounds.w, 2.0f);
  EXPECT_NEAR(big.bounds.h, 2 * small.bounds.h, 1e-3f);
}

TEST(Utf8, DecodesMultiByteAndReplacesMalformedBytes) {
  // The two bytes C3 A9 carry the bits 3 and 0x29, and 3 * 64 + 0x29 gives 0xE9. The star takes
  // three bytes.
  EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE2\x98\x85"), (std::u32string{U'A', 0xE9, 0x2605}));
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x9A\x97"), std::u32string{0x1F697});
  // The literal is split because a hex escape takes in every hex digit after it, and b is one. The
  // same goes for the A in the last case.
  EXPECT_EQ(decodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
  // Each stray byte gets its own replacement character, two here, not one for the whole sequence.
  EXPECT_EQ(decodeUtf8("\xE2\x98"), (std::u32string{0xFFFD, 0xFFFD})) << "truncated sequence";
  // The byte that broke the sequence is not swallowed; it is decoded again as a character of its
  // own.
  EXPECT_EQ(decodeUtf8("\xC3" "A"), (std::u32string{0xFFFD, U'A'})) << "missing continuation byte";
}

// Needs no installed font, so it stands outside the fixture and always runs. The failed load must
// name the path in its error, and an atlas left without faces must still answer: no glyph, and a
// layout with no quads.
TEST(FontAtlasTest, MissingFileIsAnErrorNotACrash) {
  FontAtlas atlas;
  std::string error;
  EXPECT_EQ(atlas.addFace("/nonexistent/font.ttf", error), -1);
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_EQ(atlas.glyph(0, U'A'), nullptr);
  EXPECT_TRUE(layoutText(atlas, 0, "text", 20, {0, 0, 100, 100}, kv::TextAnchor::MiddleCenter).quads.empty());
}

}  // namespace
}  // namespace frontend
