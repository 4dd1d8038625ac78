/*
 * Draws laid-out canvases, panels, shadows and text as triangles collected over a frame. begin()
 * sets the GL state, refreshes the glyph atlas and empties the lists; the drawing calls that
 * follow only append vertices and batches through quad(), and end() uploads and draws them in the
 * order they were made. Drawing therefore belongs between those two calls. The current picture is
 * carried from call to call in sprite_, and text layouts are cached from one frame to the next for
 * as long as they are used.
 */
#include "frontend/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "frontend/shaders.h"

namespace frontend {

namespace {

// These are floats because the mode travels to the shader as part of each vertex.
constexpr float kModeShape = 0, kModePicture = 1, kModeText = 2;
// Objects with this name below a toggle show only while it is on.
constexpr const char* kCheckmarkName = "Checkmark";

float luminance(kv::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

kv::Color tinted(kv::Color c, ControlState state) {
  switch (state) {
    case ControlState::Hovered:
      // Hovering normally mixes in 12% white, so 0.5 becomes 0.56. On a nearly white colour that
      // would hardly show, so it is darkened instead: 1 becomes 0.92.
      if (luminance(c) > 0.9f) return {c.r * 0.92f, c.g * 0.92f, c.b * 0.92f, c.a};
      return {c.r * 0.88f + 0.12f, c.g * 0.88f + 0.12f, c.b * 0.88f + 0.12f, c.a};
    case ControlState::Pressed: return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    case ControlState::Disabled: return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.6f};
    case ControlState::Normal: break;
  }
  return c;
}

Rect inset(const Rect& r, float d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

gl::Program uiProgram(const char* defines) {
  // GLSL wants the version directive first, so the defines go between it and the shared body.
  const std::string fragment = std::string("#version 330 core\n") + defines + shaders::kUiFragmentBody;
  return gl::Program("ui", shaders::kUiVertex, fragment.c_str());
}

}  // namespace

std::size_t UiRenderer::TextKeyHash::operator()(const TextKey& k) const {
  std::size_t h = std::hash<std::string>()(k.text);
  // The shifts make the order of the values count, so boxes with the same numbers in other places
  // tend to hash apart.
  auto mix = [&h](float v) { h ^= std::hash<float>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<float>(k.face));
  mix(k.size);
  mix(k.box.x);
  mix(k.box.y);
  mix(k.box.w);
  mix(k.box.h);
  mix(static_cast<float>(k.alignment));
  return h;
}

// programs_ is indexed by Kind, so the five variants must be listed in the order of that enum.
UiRenderer::UiRenderer(const FontAtlas& atlas, TextureCache& textures)
    : atlas_(atlas),
      textures_(textures),
      programs_{uiProgram(""), uiProgram("#define RADIAL\n"), uiProgram("#define PICTURE\n"),
                uiProgram("#define PICTURE\n#define RADIAL\n"), uiProgram("#define TEXT\n")},
      vao_(gl::makeVertexArray()),
      vbo_(gl::makeBuffer()),
      atlasTexture_(gl::makeTexture()) {
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  auto attrib = [stride](GLuint index, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it, not an
    // address, so the buffer must be bound before this runs.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, offsetof(UiVertex, x));
  attrib(1, 2, offsetof(UiVertex, u));
  attrib(2, 4, offsetof(UiVertex, r));
  attrib(3, 2, offsetof(UiVertex, lx));
  attrib(4, 2, offsetof(UiVertex, hx));
  // One attribute takes four consecutive floats from here: radius, softness, mode and fill.
  // Reordering these fields in UiVertex would feed the shader wrong values.
  attrib(5, 4, offsetof(UiVertex, radius));
  glBindVertexArray(0);
  for (int k = 0; k < kKinds; ++k) {
    programs_[k].use();
    // Uniforms stay with their program, so the texture units are set once: the atlas on unit 0 and
    // pictures on unit 1, where end() binds them.
    glUniform1i(programs_[k].uniform("uAtlas"), 0);
    glUniform1i(programs_[k].uniform("uSprite"), 1);
    viewportUniforms_[k] = programs_[k].uniform("uViewport");
  }
}

void UiRenderer::begin(int width, int height) {
  width_ = width;
  height_ = height;
  drawCalls_ = 0;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: drawing at 0.5 over 1 gives
  // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (int k = 0; k < kKinds; ++k) {
    programs_[k].use();
    glUniform2f(viewportUniforms_[k], static_cast<float>(width), static_cast<float>(height));
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
  // The atlas is uploaded again only when its revision has changed. While it is still empty the
  // revision is not recorded, so a later frame tries again.
  if (atlasRevision_ != atlas_.revision() && atlas_.height() > 0) {
    // Atlas rows hold one byte per pixel, and the default alignment of 4 would misread widths that
    // are not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), atlas_.height(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasRevision_ = atlas_.revision();
  }
  sprite_ = textures_.white();
  vertices_.clear();
  batches_.clear();
  // Each entry has to be asked for again during this frame, or end() drops it.
  for (auto& [key, entry] : textCache_) entry.used = false;
}

// The whole frame's quads go up in one upload and are then drawn batch by
// batch: a software rasterizer has to finish every draw that reads a buffer
// before that buffer can be filled again, so an upload per batch would stall
// the frame once per batch.
void UiRenderer::end() {
  if (!vertices_.empty()) {
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // kKinds is no real kind, so the first batch always selects its program.
    Kind kind = kKinds;
    GLuint sprite = 0;
    for (const Batch& b : batches_) {
      if (b.kind != kind) programs_[kind = b.kind].use();
      // Batches without a picture carry 0 and leave the last one bound, so returning to it needs
      // no new bind.
      if (b.sprite != 0 && b.sprite != sprite) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, sprite = b.sprite);
        glActiveTexture(GL_TEXTURE0);
      }
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    drawCalls_ = static_cast<int>(batches_.size());
  }
  // Only blending and the vertex array are reset here. Depth testing and face culling stay off, so
  // later drawing that needs them must enable them itself.
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Text that moves or changes size gets a new key, so its old layout goes at the end of the first
  // frame that does not use it.
  for (auto it = textCache_.begin(); it != textCache_.end();) it = it->second.used ? std::next(it) : textCache_.erase(it);
}

void UiRenderer::useSprite(GLuint sprite) { sprite_ = sprite; }

// `r` is the area covered, while `shape` is the rounded rectangle its edges are measured from.
// They differ for shadows, which reach beyond the shape, and for partly filled bars, which stop
// short of it.
void UiRenderer::quad(const Rect& r, const Rect& shape, float u0, float v0, float u1, float v1, kv::Color c, float radius,
                      float softness, float mode, float fill) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  const bool radial = fill < 1;
  const Kind kind = mode == kModeText      ? kText
                    : mode == kModePicture ? (radial ? kRadialPicture : kPicture)
                                           : (radial ? kRadialShape : kShape);
  // Text and plain shapes sample no picture (0): a picture change between
  // them does not break their batch.
  const GLuint sprite = kind == kPicture || kind == kRadialPicture ? sprite_ : 0;
  // Only neighbouring quads of the same kind and picture are merged. Merging across others would
  // change what covers what.
  if (batches_.empty() || batches_.back().kind != kind || batches_.back().sprite != sprite)
    batches_.push_back({kind, sprite, static_cast<GLint>(vertices_.size()), 0});
  batches_.back().count += 6;
  const kv::Vec2 centre = shape.center();
  const float hx = shape.w * 0.5f, hy = shape.h * 0.5f;
  auto v = [&](float x, float y, float u, float vv) {
    return UiVertex{x, y, u, vv, c.r, c.g, c.b, c.a, x - centre.x, y - centre.y, hx, hy, radius, softness, mode, fill};
  };
  const UiVertex a = v(r.x, r.y, u0, v0), b = v(r.xMax(), r.y, u1, v0), cc = v(r.xMax(), r.yMax(), u1, v1),
                 d = v(r.x, r.yMax(), u0, v1);
  // Two triangles share the diagonal from a to cc, hence the 6 vertices counted above.
  vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
}

void UiRenderer::panel(const Rect& r, kv::Color color, float radius, GLuint sprite, float radialFill) {
  // Without a sprite the current one stays set, and the panel draws as a plain shape.
  if (sprite) useSprite(sprite);
  quad(r, r, 0, 0, 1, 1, color, radius, 0.5f, sprite ? kModePicture : kModeShape, radialFill);
}

void UiRenderer::shadow(const Rect& r, float radius, float blur, float alpha) {
  // The quad reaches two blur widths past the shape on each side, leaving room for the soft edge
  // to fade out.
  const float grow = blur * 2;
  const Rect outer{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
  quad(outer, r, 0, 0, 1, 1, {0, 0, 0, alpha}, radius, blur, kModeShape, 1);
}

const TextLayout& UiRenderer::cachedLayout(std::string_view utf8, int face, float sizePx, const Rect& box, kv::TextAnchor a) {
  TextKey key{std::string(utf8), face, sizePx, box, static_cast<int>(a)};
  auto it = textCache_.find(key);
  if (it == textCache_.end())
    it = textCache_.emplace(std::move(key), CachedText{layoutText(atlas_, face, utf8, sizePx, box, a), true}).first;
  it->second.used = true;
  return it->second.layout;
}

void UiRenderer::text(std::string_view utf8, const Rect& box, float sizePx, kv::Color color, kv::TextAnchor alignment,
                      bool bold, bool dropShadow) {
  if (utf8.empty() || color.a <= 0 || atlas_.faceCount() == 0) return;
  // Bold uses face 1 when the atlas has one and falls back to the regular face otherwise.
  const int face = bold && atlas_.faceCount() > 1 ? 1 : 0;
  const TextLayout& layout = cachedLayout(utf8, face, sizePx, box, alignment);
  if (dropShadow) {
    // The offset is 6% of the text size but at least one pixel: at 40 px the shadow lies 2.4 px
    // down and 1.2 px to the right.
    const float off = std::max(1.0f, sizePx * 0.06f);
    const kv::Color shade{0, 0, 0, 0.5f * color.a};
    // All shadows are queued before the first glyph, so a letter's shadow cannot darken its
    // neighbour.
    for (const GlyphQuad& g : layout.quads) {
      const Rect r{g.rect.x + off * 0.5f, g.rect.y - off, g.rect.w, g.rect.h};
      quad(r, r, g.u0, g.v0, g.u1, g.v1, shade, 0, 0.12f, kModeText, 1);
    }
  }
  for (const GlyphQuad& g : layout.quads) quad(g.rect, g.rect, g.u0, g.v0, g.u1, g.v1, color, 0, 0, kModeText, 1);
}

void UiRenderer::image(const UiNode& node, const CanvasLayout& canvas, kv::Color color) {
  const kv::Image& img = *node.image;
  if (color.a <= 0) return;
  const float radius = img.cornerRadius * canvas.scale;
  const GLuint sprite = img.sprite ? textures_.get(img.sprite) : 0;
  const Rect& r = node.rect;
  // The limits are in reference units and node.rect is in pixels, so the scale is needed to give
  // the same answer in each window size.
  const bool large = r.w >= 40 * canvas.scale && r.h >= 24 * canvas.scale;
  // Only large, rounded, mostly opaque images of the simple type cast a shadow. It has to be
  // queued before the image to lie beneath it.
  if (radius > 0 && color.a >= 0.6f && large && img.type == kv::ImageType::Simple)
    shadow({r.x, r.y - 3 * canvas.scale, r.w, r.h}, radius, 6 * canvas.scale, 0.22f * color.a);
  if (sprite) useSprite(sprite);
  const float mode = sprite ? kModePicture : kModeShape;
  if (img.type == kv::ImageType::Filled) {
    const float f = img.fillAmount();
    if (f <= 0) return;
    switch (img.fillMethod) {
      case kv::FillMethod::Horizontal:
        // The quad and its texture range are cut by the same fraction, so the picture is uncovered
        // and not squeezed: at 0.25 a 200 px bar draws 50 px with u ending at 0.25. The full
        // rectangle stays the shape, which keeps the corners in place.
        quad({r.x, r.y, r.w * f, r.h}, r, 0, 0, f, 1, color, radius, 0.5f, mode, 1);
        return;
      case kv::FillMethod::Vertical:
        quad({r.x, r.y, r.w, r.h * f}, r, 0, 0, 1, f, color, radius, 0.5f, mode, 1);
        return;
      case kv::FillMethod::Radial360:
        // The quad keeps its full size and the fraction goes to the shader; at exactly 1 quad()
        // picks the plain variant.
        quad(r, r, 0, 0, 1, 1, color, radius, 0.5f, mode, f);
        return;
    }
  }
  quad(r, r, 0, 0, 1, 1, color, radius, 0.5f, mode, 1);
}

void UiRenderer::toggleSwitch(const Rect& r, bool on, float scale) {
  // The switch takes 60% of the row's height, at most 36 units, and is 1.8 times as wide as high.
  // When that passes 90% of the row's width, the width is capped and the height follows.
  float h = std::min(r.h * 0.6f, 36 * scale);
  float w = h * 1.8f;
  if (w > r.w * 0.9f) {
    w = r.w * 0.9f;
    h = w / 1.8f;
  }
  // At scale 1 a 300×50 row gets a 54×30 switch near its right edge, starting 234 px in. A 100×50
  // row is narrower than 2.2 switches, so there it is centred.
  const float x = r.w >= w * 2.2f ? r.xMax() - w - h * 0.4f : r.center().x - w * 0.5f;
  const Rect track{x, r.center().y - h * 0.5f, w, h};
  panel(track, on ? kv::Color{0.24f, 0.74f, 0.42f, 1} : kv::Color{0.32f, 0.34f, 0.4f, 1}, h * 0.5f);
  const float k = h * 0.8f;
  // The knob is 80% of the track's height, which leaves a margin of 10% on the side it rests
  // against.
  const Rect knob{on ? track.xMax() - h * 0.1f - k : track.x + h * 0.1f, track.y + h * 0.1f, k, k};
  shadow(knob, k * 0.5f, 1.5f * scale, 0.3f);
  panel(knob, kv::Color::white(), k * 0.5f);
}

void UiRenderer::slider(const UiNode& node, float scale) {
  const kv::Slider& s = *node.slider;
  const Rect& r = node.rect;
  const float span = s.maxValue - s.minValue;
  // An empty range counts as zero instead of dividing by it. A reversed range works too: from 10
  // to 0, the value 5 gives -5 / -10 = 0.5.
  const float t = span != 0 ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
  const float radius = std::min(r.h * 0.5f, 12 * scale);
  panel(r, {0, 0, 0, 0.35f}, radius);
  // An image on the slider's node supplies the colour and picture of the filled part; drawCanvas
  // does not draw it separately.
  const kv::Color fill = node.image ? node.image->color : kv::Color{0.22f, 0.72f, 1.0f, 1};
  const GLuint sprite = node.image && node.image->sprite ? textures_.get(node.image->sprite) : 0;
  // The margin is capped at a fifth of the height, so even a thin slider keeps 60% of its height
  // for the fill.
  const Rect inner = inset(r, std::min(2 * scale, r.h * 0.2f));
  if (t > 0) {
    if (sprite) useSprite(sprite);
    quad({inner.x, inner.y, inner.w * t, inner.h}, inner, 0, 0, t, 1, fill, std::max(radius - 2 * scale, 0.0f), 0.5f,
         sprite ? kModePicture : kModeShape, 1);
  }
}

void UiRenderer::drawCanvas(const CanvasLayout& canvas, const UiPointer& pointer) {
  const auto& nodes = canvas.nodes;
  const std::size_t n = nodes.size();
  std::vector<char> hidden(n, 0), hasCheckmark(n, 0);
  // A check mark comes after its toggle in the list, so this pass must finish before the drawing
  // pass can decide whether a toggle needs a switch.
  for (std::size_t i = 0; i < n; ++i) {
    const UiNode& node = nodes[i];
    if (node.object->name == kCheckmarkName && node.control >= 0 && nodes[node.control].toggle)
      hasCheckmark[node.control] = 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const UiNode& node = nodes[i];
    const bool checkOff = node.object->name == kCheckmarkName && node.control >= 0 && nodes[node.control].toggle &&
                          !nodes[node.control].toggle->isOn();
    // Parents come before their children in the list, so the parent's flag is already final and
    // hiding spreads down the whole subtree.
    hidden[i] = (node.parent >= 0 && hidden[node.parent]) || checkOff;
    // An empty rectangle skips only this node; its children are still drawn.
    if (hidden[i] || node.rect.w <= 0 || node.rect.h <= 0) continue;
    // Only the node that carries the button or toggle is tinted; images below it keep their own
    // colour.
    ControlState state = ControlState::Normal;
    if (node.button) state = pointer.stateOf(node.button);
    else if (node.toggle) state = pointer.stateOf(node.toggle);
    if (node.slider) slider(node, canvas.scale);
    else if (node.image) image(node, canvas, tinted(node.image->color, state));
    // A toggle with a check mark of its own (shown or not) is never also a switch.
    if (node.toggle && !hasCheckmark[i] && !node.toggle->graphic)
      toggleSwitch(node.rect, node.toggle->isOn(), canvas.scale);
    if (node.text) {
      const kv::Text& t = *node.text;
      // Light text gets a dark shadow to stand out; dark text goes without.
      const bool shade = luminance(t.color) > 0.45f;
      // The rectangle already includes the zoom of the node and its parents, so the font size
      // needs node.scale to match it.
      text(t.text, node.rect, t.fontSize * canvas.scale * node.scale, t.color, t.alignment, t.bold, shade);
    }
  }
}

}  // namespace frontend
