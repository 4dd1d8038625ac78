#pragma once
// GL copies of the engine's textures: image files (PNG, JPEG, TGA, BMP via
// stb_image, looked up under the asset directories) and pixels made by code.
// Rows of generated pixels run top to bottom, like an image file. A texture
// that cannot be used is logged once and drawn as plain white.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "frontend/gl.h"

namespace frontend {

class TextureCache {
 public:
  TextureCache(std::vector<std::string> assetDirs, kv::Log& log);

  // The GL name for a texture (white when null or unusable).
  GLuint get(const std::shared_ptr<kv::Texture>& texture);
  GLuint white() const { return white_.get(); }
  // Frees the copies of textures nobody holds any more.
  void collect();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<kv::Texture> source;
    gl::Texture texture;
    int width = 0, height = 0;
    std::size_t bytes = 0;
    std::string path;
    bool usable = false;
  };
  void upload(Entry& e, const kv::Texture& t);

  std::vector<std::string> dirs_;
  kv::Log& log_;
  gl::Texture white_;
  std::unordered_map<const kv::Texture*, Entry> entries_;
};

// Uploads RGBA pixels (rows top to bottom) as a mipmapped, repeating texture.
// The texture bound on the active unit stays bound.
void uploadRgba(GLuint texture, int width, int height, const unsigned char* rgba);

}  // namespace frontend
