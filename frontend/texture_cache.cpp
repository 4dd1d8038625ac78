#include "frontend/texture_cache.h"

#include <stb_image.h>

#include <vector>

#include "frontend/asset_paths.h"
#include "frontend/mip_chain.h"

namespace frontend {

void uploadRgba(GLuint texture, int width, int height, const unsigned char* rgba) {
  // GL's first row is the bottom one: flip so v = 0 is the image's bottom edge.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> flipped(row * height);
  for (int y = 0; y < height; ++y)
    std::copy(rgba + row * (height - 1 - y), rgba + row * (height - y), flipped.begin() + static_cast<std::ptrdiff_t>(row * y));
  // Textures are met while a frame is drawn (a picture's first use): leave
  // the texture the caller has bound on the active unit where it was.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // The smaller levels made here rather than by glGenerateMipmap: a software
  // rasterizer draws those after finishing the frame's pending work (about 5
  // ms a texture met in the middle of a frame, 110 ms for the first one).
  RgbaLevel level{width, height, std::move(flipped)};
  for (GLint i = 1; level.width > 1 || level.height > 1; ++i) {
    level = halfLevel(level.rgba.data(), level.width, level.height);
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

TextureCache::TextureCache(std::vector<std::string> assetDirs, kv::Log& log)
    : dirs_(std::move(assetDirs)), log_(log), white_(gl::makeTexture()) {
  const unsigned char px[4] = {255, 255, 255, 255};
  uploadRgba(white_.get(), 1, 1, px);
}

void TextureCache::upload(Entry& e, const kv::Texture& t) {
  e.usable = false;
  e.width = t.width;
  e.height = t.height;
  e.bytes = t.rgba.size();
  e.path = t.path;
  if (!e.texture) e.texture = gl::makeTexture();
  const std::string label = t.name.empty() ? t.path : t.name;
  if (!t.rgba.empty()) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() != static_cast<std::size_t>(t.width) * t.height * 4) {
      log_.warning("Texture '" + label + "': " + std::to_string(t.rgba.size()) + " bytes do not make " +
                   std::to_string(t.width) + "x" + std::to_string(t.height) + " RGBA pixels; drawn white");
      return;
    }
    uploadRgba(e.texture.get(), t.width, t.height, t.rgba.data());
    e.usable = true;
    return;
  }
  if (t.path.empty()) return;  // neither pixels nor a file: plain white, nothing to report
  const std::string file = findAsset(t.path, dirs_);
  int w = 0, h = 0, n = 0;
  unsigned char* px = file.empty() ? nullptr : stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!px) {
    log_.warning("Texture '" + label + "': cannot load " + t.path +
                 (file.empty() ? " (not found)" : std::string(" (") + stbi_failure_reason() + ")") + "; drawn white");
    return;
  }
  uploadRgba(e.texture.get(), w, h, px);
  stbi_image_free(px);
  e.usable = true;
}

GLuint TextureCache::get(const std::shared_ptr<kv::Texture>& texture) {
  if (!texture) return white_.get();
  auto it = entries_.find(texture.get());
  if (it == entries_.end() || it->second.source.lock() != texture) {
    Entry fresh;
    fresh.source = texture;
    it = entries_.insert_or_assign(texture.get(), std::move(fresh)).first;
    upload(it->second, *texture);
  } else {
    Entry& e = it->second;
    // Pixels made by code may be replaced in place: re-upload when they change shape.
    if (e.width != texture->width || e.height != texture->height || e.bytes != texture->rgba.size() || e.path != texture->path)
      upload(e, *texture);
  }
  return it->second.usable ? it->second.texture.get() : white_.get();
}

void TextureCache::collect() {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.source.expired() ? entries_.erase(it) : std::next(it);
}

}  // namespace frontend
