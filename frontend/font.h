#pragma once
// Fonts for the UI, without GL: TrueType faces rendered once into one atlas
// of signed-distance glyphs (so any text size stays sharp and a soft drop
// shadow comes from the same glyph), and text laid out in a rectangle with
// the nine alignments, word wrap and explicit line breaks.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui.h"
#include "frontend/ui_layout.h"

struct stbtt_fontinfo;

namespace frontend {

struct RenderedGlyph;

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
  float advance = 0;                 // base pixels
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen position, y up, base pixels
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas pixels (v0 at the bottom edge)
  bool hasBitmap = false;
};

class FontAtlas {
 public:
  static constexpr float kBasePx = 36;   // size the glyphs are rendered at
  static constexpr int kSpread = 6;      // distance field reach, base pixels

  // Where rendered distance fields are kept between runs (one file per
  // face, named by a hash of its bytes and the rendering's settings); empty:
  // rendered every time.
  void setCacheDir(std::filesystem::path dir) { cacheDir_ = std::move(dir); }

  // Adds a face from a TrueType file; returns its index, or -1 (with the
  // reason in `error`) when the file cannot be read or parsed.
  int addFace(const std::string& path, std::string& error);
  int faceCount() const { return static_cast<int>(faces_.size()); }

  // Glyph of a code point; unknown ones fall back to '?'. Null without faces.
  const Glyph* glyph(int face, char32_t cp) const;
  float kerning(int face, char32_t a, char32_t b) const;  // base pixels
  float ascent(int face) const;   // base pixels above the baseline
  float lineHeight(int face) const;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<unsigned char>& pixels() const { return pixels_; }
  // Counts changes of the pixels, so the GL copy knows to re-upload.
  unsigned revision() const { return revision_; }

 private:
  struct FaceData {
    std::vector<unsigned char> file;
    std::shared_ptr<stbtt_fontinfo> info;  // points into `file`
    float scale = 1;
    float ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
  };
  std::vector<FaceData> faces_;
  std::vector<unsigned char> pixels_;
  int width_ = 1024, height_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  unsigned revision_ = 0;

  void place(FaceData& f, const RenderedGlyph& g);
  std::filesystem::path cacheDir_;
  void grow(int minHeight);
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct GlyphQuad {
  Rect rect;  // pixels
  float u0, v0, u1, v1;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  Rect bounds;    // of the laid-out lines
  int lines = 0;
};

// Lays a text out in a box: `sizePx` is the font size in pixels. Lines break
// at '\n' and, when `wrap` is set, between words that would pass the box's
// width (a single longer word overflows).
TextLayout layoutText(const FontAtlas& atlas, int face, std::string_view utf8, float sizePx, const Rect& box,
                      kv::TextAnchor alignment, bool wrap = true);

}  // namespace frontend
