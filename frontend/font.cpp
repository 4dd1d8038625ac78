/*
 * Renders font faces as distance fields with stb_truetype, packs them into one growing atlas and
 * lays out UTF-8 text as quads over it. addFace comes first: it takes a fixed set of glyphs from a
 * disk cache or renders them, then places them in the atlas. Layout decodes the text, breaks it
 * into lines measured in base pixels, and scales to the wanted size only when it positions the
 * quads, so one rendering per face serves all sizes. Texture coordinates are divided by the atlas
 * size at layout time, so a layout made before the atlas grew no longer matches it.
 */
#include "frontend/font.h"

#include <stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace frontend {

// A glyph's distance field as rendered from the face, before it is placed.
struct RenderedGlyph {
  char32_t cp = 0;
  bool present = false;  // false: not in the face (falls back to '?')
  float advance = 0;
  // Fixed-width, because the cache stores each as 4 raw bytes. The offsets are stb's: from the pen
  // position to the bitmap's top left corner, y pointing down.
  std::int32_t w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<unsigned char> sdf;
};

namespace {

// The code points every face carries: ASCII, Latin-1 and the symbols the
// game's screens use (quotes, dashes, stars, ticks, arrows).
std::vector<char32_t> glyphSet() {
  // The order matters: cache records follow it, and readCache rejects a file whose code points
  // differ at any place.
  std::vector<char32_t> set;
  for (char32_t c = 32; c < 127; ++c) set.push_back(c);
  // Starts at 160 because 127 to 159 are control codes.
  for (char32_t c = 160; c < 256; ++c) set.push_back(c);
  for (char32_t c : {0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014, 0x2026, 0x2022, 0x2605, 0x2606, 0x2713,
                     0x2714, 0x2715, 0x2190, 0x2191, 0x2192, 0x2193, 0x25B6, 0x25C0, 0x20AC, 0x2122, 0xFFFD})
    set.push_back(c);
  return set;
}

// A change to the record layout needs a new value here, or old files would be misread.
constexpr char kCacheMagic[8] = {'K', 'V', 'S', 'D', 'F', '1', '\n', 0};
// Limits the sizes read from a cache file, so a damaged one cannot ask for more than 512 * 512
// bytes a glyph.
constexpr std::int32_t kMaxGlyphSide = 512;

// The cache file's name: the face's bytes, the base size and the reach.
std::string cacheName(const std::vector<unsigned char>& file) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : file) h = (h ^ c) * 1099511628211ull;
  // Multiplied by 100 before the cast to an integer, so that sizes such as 32.25 and 32.5 give
  // different names (3225 and 3250).
  h = (h ^ static_cast<std::uint64_t>(FontAtlas::kBasePx * 100)) * 1099511628211ull;
  h = (h ^ static_cast<std::uint64_t>(FontAtlas::kSpread)) * 1099511628211ull;
  // Only the number of glyphs counts here; a set of the same size with other code points is caught
  // in readCache.
  h = (h ^ glyphSet().size()) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.sdf", static_cast<unsigned long long>(h));
  return name;
}

// Copies raw bytes in the machine's own byte order, matching how writeCache stores them.
template <class T>
bool readValue(std::istream& in, T& v) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

// The glyphs of a cache file, or nothing when it is missing, short, or not
// for exactly this glyph set.
std::vector<RenderedGlyph> readCache(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  std::uint32_t count = 0;
  if (!in || !in.read(magic, 8) || std::memcmp(magic, kCacheMagic, 8) != 0 || !readValue(in, count)) return {};
  const std::vector<char32_t> set = glyphSet();
  // Checked before the count sizes the vector, so a damaged count allocates nothing.
  if (count != set.size()) return {};
  std::vector<RenderedGlyph> out(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    RenderedGlyph& g = out[i];
    std::uint32_t cp = 0;
    std::uint8_t present = 0;
    if (!readValue(in, cp) || !readValue(in, present) || !readValue(in, g.advance) || !readValue(in, g.w) ||
        !readValue(in, g.h) || !readValue(in, g.xoff) || !readValue(in, g.yoff))
      return {};
    // One bad record discards the whole file; addFace then renders all glyphs and writes the cache
    // again.
    if (cp != set[i] || g.w < 0 || g.h < 0 || g.w > kMaxGlyphSide || g.h > kMaxGlyphSide || !std::isfinite(g.advance))
      return {};
    g.cp = cp;
    g.present = present != 0;
    g.sdf.resize(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
    if (!g.sdf.empty() && !in.read(reinterpret_cast<char*>(g.sdf.data()), static_cast<std::streamsize>(g.sdf.size())))
      return {};
  }
  return out;
}

// Written beside the final name and renamed over it, so a reader never sees
// half a file. A cache that cannot be written is only slower next time.
void writeCache(const std::filesystem::path& path, const std::vector<RenderedGlyph>& glyphs) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // The process id keeps two processes that write the same cache from sharing a temporary file.
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(static_cast<unsigned long>(::getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(kCacheMagic, 8);
    const auto count = static_cast<std::uint32_t>(glyphs.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (const RenderedGlyph& g : glyphs) {
      const auto cp = static_cast<std::uint32_t>(g.cp);
      const std::uint8_t present = g.present ? 1 : 0;
      out.write(reinterpret_cast<const char*>(&cp), sizeof cp);
      out.write(reinterpret_cast<const char*>(&present), sizeof present);
      // The same order as in readCache; each of the five is a float or a 32-bit integer, hence the
      // 4 bytes.
      for (const void* v : {static_cast<const void*>(&g.advance), static_cast<const void*>(&g.w),
                            static_cast<const void*>(&g.h), static_cast<const void*>(&g.xoff),
                            static_cast<const void*>(&g.yoff)})
        out.write(static_cast<const char*>(v), 4);
      out.write(reinterpret_cast<const char*>(g.sdf.data()), static_cast<std::streamsize>(g.sdf.size()));
    }
    // Errors from the earlier writes show up here as well, so a full disk does not put a short
    // file under the final name.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
}

RenderedGlyph render(const stbtt_fontinfo& info, float scale, char32_t cp) {
  RenderedGlyph g;
  g.cp = cp;
  const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  // Index 0 is the face's missing-glyph shape. It is accepted only for '?', which glyph() falls
  // back to and so should exist in each face.
  if (index == 0 && cp != U'?') return g;
  g.present = true;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
  g.advance = adv * scale;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The outline lies at value 128, and the field falls to 0 at kSpread pixels outside it.
  unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, index, FontAtlas::kSpread, 128, 128.0f / FontAtlas::kSpread, &w,
                                         &h, &xoff, &yoff);
  // A glyph without an outline, such as the space, has no field; it keeps its advance and a size
  // of zero.
  if (sdf && w > 0 && h > 0) {
    g.w = w;
    g.h = h;
    g.xoff = xoff;
    g.yoff = yoff;
    g.sdf.assign(sdf, sdf + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return g;
}

}  // namespace

int FontAtlas::addFace(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font " + path;
    return -1;
  }
  FaceData f;
  // stb keeps a pointer into these bytes rather than a copy, so they must live as long as the
  // face. Moving f into faces_ hands the buffer over without relocating it.
  f.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f.info = std::make_shared<stbtt_fontinfo>();
  const int offset = stbtt_GetFontOffsetForIndex(f.file.data(), 0);
  if (f.file.empty() || offset < 0 || !stbtt_InitFont(f.info.get(), f.file.data(), offset)) {
    error = "not a TrueType font: " + path;
    return -1;
  }
  // Makes ascent minus descent equal to kBasePx pixels; the other metrics use the same factor.
  f.scale = stbtt_ScaleForPixelHeight(f.info.get(), kBasePx);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(f.info.get(), &asc, &desc, &gap);
  f.ascent = asc * f.scale;
  f.descent = desc * f.scale;
  f.lineGap = gap * f.scale;
  // The distance fields from the cache when it has this face, else rendered
  // (the slow part of starting up) and kept there for next time.
  const std::filesystem::path cacheFile = cacheDir_.empty() ? std::filesystem::path() : cacheDir_ / cacheName(f.file);
  std::vector<RenderedGlyph> glyphs = cacheFile.empty() ? std::vector<RenderedGlyph>{} : readCache(cacheFile);
  // readCache returns nothing on any mismatch, and the glyph set is never empty, so an empty list
  // means the face must be rendered.
  const bool fromCache = !glyphs.empty();
  if (!fromCache)
    for (char32_t cp : glyphSet()) glyphs.push_back(render(*f.info, f.scale, cp));
  for (const RenderedGlyph& g : glyphs) place(f, g);
  if (!fromCache && !cacheFile.empty()) writeCache(cacheFile, glyphs);
  faces_.push_back(std::move(f));
  ++revision_;
  return static_cast<int>(faces_.size()) - 1;
}

// Doubles from 256 rows, so a need for 300 gives 512. The width never changes here, so existing
// rows keep their offsets and glyphs already placed stay where they are.
void FontAtlas::grow(int minHeight) {
  int h = height_ ? height_ : 256;
  while (h < minHeight) h *= 2;
  if (h == height_) return;
  pixels_.resize(static_cast<size_t>(width_) * h, 0);
  height_ = h;
}

// Fills shelves from left to right, each as tall as its tallest glyph, with an empty pixel between
// neighbours so that texture filtering does not mix them.
void FontAtlas::place(FaceData& f, const RenderedGlyph& r) {
  if (!r.present) return;  // not in the face: falls back to '?'
  Glyph g;
  g.advance = r.advance;
  const int w = r.w, h = r.h;
  // A bitmap that fails these tests is left out, but the glyph keeps its advance and so its space
  // in the text.
  if (w > 0 && h > 0 && r.sdf.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) && w < width_) {
    if (shelfX_ + w + 1 > width_) {
      shelfX_ = 0;
      shelfY_ += shelfH_ + 1;
      shelfH_ = 0;
    }
    // Must come before the copy, since growing may move the pixel buffer.
    grow(shelfY_ + h + 1);
    for (int row = 0; row < h; ++row)
      std::memcpy(&pixels_[static_cast<size_t>(shelfY_ + row) * width_ + shelfX_], r.sdf.data() + static_cast<size_t>(row) * w,
                  static_cast<size_t>(w));
    g.hasBitmap = true;
    g.x0 = static_cast<float>(r.xoff);
    g.x1 = static_cast<float>(r.xoff + w);
    // stb's y points down and the quad's points up, so the signs flip: yoff -20 and height 24 give
    // y0 = -4 and y1 = 20.
    g.y0 = static_cast<float>(-(r.yoff + h));
    g.y1 = static_cast<float>(-r.yoff);
    // Atlas pixels, normalised at layout time (the atlas may still grow).
    // Row 0 is uploaded first, so the glyph's top edge has the smaller v.
    g.u0 = static_cast<float>(shelfX_);
    g.u1 = static_cast<float>(shelfX_ + w);
    g.v0 = static_cast<float>(shelfY_ + h);
    g.v1 = static_cast<float>(shelfY_);
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
  }
  f.glyphs[r.cp] = g;
}

const Glyph* FontAtlas::glyph(int face, char32_t cp) const {
  // An unknown face falls back to face 0, which exists only if the next check passes. Null comes
  // back when there is no face, or when it has neither the character nor '?'.
  if (face < 0 || face >= faceCount()) face = 0;
  if (faces_.empty()) return nullptr;
  const auto& glyphs = faces_[face].glyphs;
  auto it = glyphs.find(cp);
  if (it == glyphs.end()) it = glyphs.find(U'?');
  return it == glyphs.end() ? nullptr : &it->second;
}

float FontAtlas::kerning(int face, char32_t a, char32_t b) const {
  if (face < 0 || face >= faceCount()) return 0;
  const FaceData& f = faces_[face];
  return stbtt_GetCodepointKernAdvance(f.info.get(), static_cast<int>(a), static_cast<int>(b)) * f.scale;
}

float FontAtlas::ascent(int face) const {
  // An unknown face still gets usable proportions, since glyph() draws it with face 0.
  if (face < 0 || face >= faceCount()) return kBasePx * 0.8f;
  return faces_[face].ascent;
}

float FontAtlas::lineHeight(int face) const {
  if (face < 0 || face >= faceCount()) return kBasePx * 1.15f;
  const FaceData& f = faces_[face];
  // The descent is negative, below the baseline, so subtracting it adds its depth.
  return f.ascent - f.descent + f.lineGap;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte tell how many bytes follow: 0xE2 is 1110 0010, so two. A
    // stray continuation byte gives -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The second test catches a sequence cut off by the end of the text.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) { ok = false; break; }
      // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips only the first byte, so a valid character inside a broken sequence is still decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

struct Line {
  std::size_t begin, end;  // code point range, end exclusive
  float width;             // base pixels
};

// Adds kerning only between characters inside the range, the same sum the pen makes in layoutText,
// so the measured and drawn widths agree.
float advanceOf(const FontAtlas& atlas, int face, const std::u32string& text, std::size_t begin, std::size_t end) {
  float w = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (const Glyph* g = atlas.glyph(face, text[i])) w += g->advance;
    if (i + 1 < end) w += atlas.kerning(face, text[i], text[i + 1]);
  }
  return w;
}

// Splits into lines; `maxWidth` <= 0 means no wrapping.
std::vector<Line> breakLines(const FontAtlas& atlas, int face, const std::u32string& text, float maxWidth) {
  std::vector<Line> lines;
  std::size_t start = 0;
  // Includes the position just past the end, so an empty text gives one empty line and a final
  // newline gives a last empty one.
  while (start <= text.size()) {
    std::size_t nl = text.find(U'\n', start);
    std::size_t stop = nl == std::u32string::npos ? text.size() : nl;
    // Wrap [start, stop) at spaces.
    std::size_t lineBegin = start;
    while (true) {
      float full = advanceOf(atlas, face, text, lineBegin, stop);
      if (maxWidth <= 0 || full <= maxWidth) {
        lines.push_back({lineBegin, stop, full});
        break;
      }
      // Longest prefix that ends before a space and fits.
      std::size_t cut = std::u32string::npos;
      // Keeps the last space that fits. Starting after lineBegin puts the cut beyond it, so each
      // turn moves forward.
      for (std::size_t i = lineBegin + 1; i < stop; ++i)
        if (text[i] == U' ' && advanceOf(atlas, face, text, lineBegin, i) <= maxWidth) cut = i;
      if (cut == std::u32string::npos) {
        // The first word is longer than the box: it stays whole.
        std::size_t sp = text.find(U' ', lineBegin + 1);
        if (sp == std::u32string::npos || sp >= stop) {
          lines.push_back({lineBegin, stop, full});
          break;
        }
        cut = sp;
      }
      lines.push_back({lineBegin, cut, advanceOf(atlas, face, text, lineBegin, cut)});
      lineBegin = cut;
      while (lineBegin < stop && text[lineBegin] == U' ') ++lineBegin;
      // Only spaces were left after the cut, so they make no further line.
      if (lineBegin >= stop) break;
    }
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

TextLayout layoutText(const FontAtlas& atlas, int face, std::string_view utf8, float sizePx, const Rect& box,
                      kv::TextAnchor alignment, bool wrap) {
  TextLayout out;
  if (atlas.faceCount() == 0 || sizePx <= 0) return out;
  const float s = sizePx / FontAtlas::kBasePx;
  const std::u32string text = decodeUtf8(utf8);
  // breakLines measures in base pixels, so the box width is scaled back: 200 pixels at scale 0.5
  // allow 400.
  const auto lines = breakLines(atlas, face, text, wrap && box.w > 0 ? box.w / s : 0);
  out.lines = static_cast<int>(lines.size());
  const float lineH = atlas.lineHeight(face) * s;
  const float blockH = lineH * static_cast<float>(lines.size());

  const int a = static_cast<int>(alignment);
  // A value of 5 gives column 2 and row 1: right and middle.
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  // The y axis points up, so lines are counted down from this top edge.
  float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + blockH * 0.5f : box.y + blockH;
  const float invW = 1.0f / static_cast<float>(atlas.width());
  // The atlas has height 0 until a bitmap is placed; the floor of 1 avoids dividing by it.
  const float invH = 1.0f / static_cast<float>(std::max(atlas.height(), 1));
  float minX = box.center().x, maxX = minX;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const float w = line.width * s;
    float pen = column == 0 ? box.x : column == 1 ? box.center().x - w * 0.5f : box.xMax() - w;
    // Only the line's start and its baseline are rounded to whole pixels; advances keep their
    // fractions, so rounding errors do not add up along the line.
    pen = std::round(pen);
    const float baseline = std::round(top - lineH * static_cast<float>(l) - atlas.ascent(face) * s);
    // The first line replaces the box centre, so the bounds cover only the lines themselves.
    minX = l == 0 ? pen : std::min(minX, pen);
    maxX = l == 0 ? pen + w : std::max(maxX, pen + w);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph* g = atlas.glyph(face, text[i]);
      if (!g) continue;
      // A space has no quad but still moves the pen.
      if (g->hasBitmap)
        out.quads.push_back({{pen + g->x0 * s, baseline + g->y0 * s, (g->x1 - g->x0) * s, (g->y1 - g->y0) * s},
                             g->u0 * invW, g->v0 * invH, g->u1 * invW, g->v1 * invH});
      pen += g->advance * s;
      if (i + 1 < line.end) pen += atlas.kerning(face, text[i], text[i + 1]) * s;
    }
  }
  // Covers whole line heights rather than the ink, and may reach outside the box, since nothing is
  // clipped here.
  out.bounds = {minX, top - blockH, maxX - minX, blockH};
  return out;
}

}  // namespace frontend
