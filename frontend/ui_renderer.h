#pragma once
// Draws laid-out canvases: images as rounded panels (solid or a picture, with
// a soft shadow under rounded ones) and their fills, texts with the UI font
// and a drop shadow, button tints for hover, press and disabled, toggles and
// sliders. Also draws the small overlays of the frontend itself.
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/font.h"
#include "frontend/gl.h"
#include "frontend/texture_cache.h"
#include "frontend/ui_layout.h"
#include "frontend/ui_pointer.h"

namespace frontend {

struct UiVertex {
  float x, y;
  float u, v;
  float r, g, b, a;
  float lx, ly;  // position from the shape's centre, pixels
  float hx, hy;  // half size of the shape, pixels
  float radius, softness, mode, fill;
};

class UiRenderer {
 public:
  // `atlas` must stay alive; its faces are 0 regular and 1 bold.
  UiRenderer(const FontAtlas& atlas, TextureCache& textures);

  void begin(int width, int height);
  void drawCanvas(const CanvasLayout& canvas, const UiPointer& pointer);
  void end();

  // Primitives, in pixels with the origin at the bottom left.
  void panel(const Rect& r, kv::Color color, float radius, GLuint sprite = 0, float radialFill = 1);
  void shadow(const Rect& r, float radius, float blur, float alpha);
  void text(std::string_view utf8, const Rect& box, float sizePx, kv::Color color, kv::TextAnchor alignment,
            bool bold, bool dropShadow);

  int drawCalls() const { return drawCalls_; }

 private:
  void image(const UiNode& node, const CanvasLayout& canvas, kv::Color color);
  void toggleSwitch(const Rect& r, bool on, float scale);
  void slider(const UiNode& node, float scale);
  void quad(const Rect& r, const Rect& shape, float u0, float v0, float u1, float v1, kv::Color c, float radius,
            float softness, float mode, float fill);
  void useSprite(GLuint sprite);
  // The kinds of quad, each drawn by a program of its own.
  enum Kind { kShape, kRadialShape, kPicture, kRadialPicture, kText, kKinds };
  struct Batch {
    Kind kind;
    GLuint sprite;
    GLint first;
    GLsizei count;
  };
  const TextLayout& cachedLayout(std::string_view utf8, int face, float sizePx, const Rect& box, kv::TextAnchor a);

  const FontAtlas& atlas_;
  TextureCache& textures_;
  gl::Program programs_[kKinds];
  GLint viewportUniforms_[kKinds] = {};
  gl::VertexArray vao_;
  gl::Buffer vbo_;
  gl::Texture atlasTexture_;
  unsigned atlasRevision_ = ~0u;
  std::vector<UiVertex> vertices_;  // the frame's quads, in drawing order
  std::vector<Batch> batches_;
  GLuint sprite_ = 0;
  int width_ = 0, height_ = 0, drawCalls_ = 0;

  // Text layouts of recent frames, by everything that shapes them.
  struct TextKey {
    std::string text;
    int face;
    float size;
    Rect box;
    int alignment;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const;
  };
  struct CachedText {
    TextLayout layout;
    bool used = true;
  };
  std::unordered_map<TextKey, CachedText, TextKeyHash> textCache_;
};

}  // namespace frontend
