// The font atlas's cache of rendered glyphs: a second start reads the same
// atlas back instead of rendering it, and a damaged cache file is rendered
// over rather than trusted.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "frontend/font.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

TEST(FontCache, ASecondLoadReadsTheSameAtlasAndADamagedFileIsRenderedAgain) {
  const fs::path dir = fs::temp_directory_path() / ("korvath-font-cache-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string error;
  FontAtlas fresh;
  fresh.setCacheDir(dir);
  ASSERT_EQ(fresh.addFace(kFontRegular, error), 0) << error;
  ASSERT_TRUE(fs::exists(dir));
  std::vector<fs::path> files(fs::directory_iterator(dir), fs::directory_iterator{});
  ASSERT_EQ(files.size(), 1u) << "one file for the face, no temporary left behind";

  FontAtlas cached;
  cached.setCacheDir(dir);
  ASSERT_EQ(cached.addFace(kFontRegular, error), 0) << error;
  EXPECT_EQ(cached.pixels(), fresh.pixels());
  EXPECT_EQ(cached.height(), fresh.height());
  const Glyph* a = fresh.glyph(0, U'K');
  const Glyph* b = cached.glyph(0, U'K');
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->advance, b->advance);
  EXPECT_EQ(a->u0, b->u0);
  EXPECT_EQ(a->y1, b->y1);

  // Cut the file short and flip its magic in turn: each time the atlas is
  // the rendered one again.
  const auto size = fs::file_size(files[0]);
  fs::resize_file(files[0], size / 2);
  FontAtlas shortFile;
  shortFile.setCacheDir(dir);
  ASSERT_EQ(shortFile.addFace(kFontRegular, error), 0);
  EXPECT_EQ(shortFile.pixels(), fresh.pixels());
  EXPECT_EQ(fs::file_size(files[0]), size) << "the damaged file is written anew";
  {
    std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
    f.put('X');
  }
  FontAtlas badMagic;
  badMagic.setCacheDir(dir);
  ASSERT_EQ(badMagic.addFace(kFontRegular, error), 0);
  EXPECT_EQ(badMagic.pixels(), fresh.pixels());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace frontend
