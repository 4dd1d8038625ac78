#pragma once
// The smaller levels of an RGBA picture, made on the CPU: each level halves
// the one above (rounding down, never below 1), every texel the average of
// the 2x2 texels it covers. A software rasterizer makes them through its own
// drawing instead, which stalls a frame for milliseconds a texture.
#include <vector>

namespace frontend {

struct RgbaLevel {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows in the order of the level above
};

// Half of `rgba` (width x height, 4 bytes a texel); a 1 x 1 picture gives
// itself. An odd last row or column is averaged into its neighbour's texel.
RgbaLevel halfLevel(const unsigned char* rgba, int width, int height);

}  // namespace frontend
