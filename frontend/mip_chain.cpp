#include "frontend/mip_chain.h"

#include <algorithm>
#include <cstddef>

namespace frontend {

RgbaLevel halfLevel(const unsigned char* rgba, int width, int height) {
  RgbaLevel out;
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  auto at = [&](int x, int y) { return rgba + (static_cast<std::size_t>(y) * width + x) * 4; };
  for (int y = 0; y < out.height; ++y) {
    // The source rows and columns this texel covers: two, or three where an
    // odd size leaves one over at the end, or one where the size is 1.
    const int y0 = std::min(2 * y, height - 1), y1 = y == out.height - 1 ? height - 1 : 2 * y + 1;
    for (int x = 0; x < out.width; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = x == out.width - 1 ? width - 1 : 2 * x + 1;
      unsigned sum[4] = {0, 0, 0, 0};
      unsigned n = 0;
      for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx, ++n)
          for (int c = 0; c < 4; ++c) sum[c] += at(sx, sy)[c];
      unsigned char* d = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
      for (int c = 0; c < 4; ++c) d[c] = static_cast<unsigned char>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace frontend
