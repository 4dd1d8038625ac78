#pragma once
// Reading back what was drawn and saving it as PNG.
#include <string>
#include <vector>

namespace frontend {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // rows top to bottom, 4 bytes a pixel
};

// The bound framebuffer's colour (GL reads bottom-up; the rows are flipped).
RgbaImage readFramebuffer(int width, int height);

// The picture `factor` times as wide and as high (smoothly resampled).
RgbaImage enlarged(const RgbaImage& image, int factor);

// Writes a PNG, creating the parent directory; false with the reason in `error`.
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace frontend
