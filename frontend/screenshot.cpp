/*
 * Copies rendered pixels into memory, optionally enlarges them, and writes them out as PNG. An
 * image passes between the steps as tightly packed RGBA rows, top row first, and a zero-sized one
 * marks that nothing was read, which the writer reports as an error.
 */
#include "frontend/screenshot.h"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <filesystem>

#include "frontend/gl.h"

namespace frontend {

RgbaImage readFramebuffer(int width, int height) {
  RgbaImage img;
  if (width <= 0 || height <= 0) return img;
  img.width = width;
  img.height = height;
  std::vector<unsigned char> raw(static_cast<std::size_t>(width) * height * 4);
  // Rows are packed without padding, as the row arithmetic below assumes; the setting stays in
  // force for later reads.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  img.pixels.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Row y comes from row height - 1 - y: with height 3, row 0 is GL's row 2.
  for (int y = 0; y < height; ++y)
    std::copy(raw.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)),
              raw.begin() + static_cast<std::ptrdiff_t>(row * (height - y)), img.pixels.begin() + static_cast<std::ptrdiff_t>(row * y));
  // The window has no use for alpha: store opaque pixels.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

RgbaImage enlarged(const RgbaImage& image, int factor) {
  if (factor <= 1 || image.width <= 0 || image.height <= 0) return image;
  RgbaImage out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  // A stride of 0 tells stb that rows are tightly packed.
  stbir_resize_uint8(image.pixels.data(), image.width, image.height, 0, out.pixels.data(), out.width, out.height, 0, 4);
  return out;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "nothing to save";
    return false;
  }
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // A failure here is not reported by itself; it surfaces when the file cannot be written.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace frontend
