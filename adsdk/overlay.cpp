/*
 * Draws test ads and banner strips as UI objects under one canvas root, which root() builds the
 * first time something has to be shown. A full-screen page is opened, has its texts refreshed by
 * update() and is later destroyed, while updateBanners() matches the strips to the banner list it
 * is given. Button presses travel by name to the OverlayControls component on the root, which
 * passes them to MobileAds. The root has to exist before a button is wired, because root() also
 * sets controls_.
 */
#include "adsdk/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "adsdk/ads.h"
#include "adsdk/mobile_ads.h"

namespace adsdk::detail {

namespace {

// The grey after the switch is reached just by a value outside the enumeration.
kv::Color formatColour(Format f) {
  switch (f) {
    case Format::Interstitial: return {0.18f, 0.42f, 0.80f, 1};
    case Format::Rewarded: return {0.16f, 0.60f, 0.32f, 1};
    case Format::AppOpen: return {0.55f, 0.25f, 0.70f, 1};
    case Format::LandingPage: return {0.40f, 0.40f, 0.45f, 1};
    case Format::Banner: return {0.85f, 0.55f, 0.10f, 1};
  }
  return {0.3f, 0.3f, 0.3f, 1};
}

// Gives a new object its rectangle and puts it on the UI layer. Equal anchors pin it to one point
// of the parent; anchors (0,0) and (1,1) with a zero size stretch it over the whole parent.
kv::RectTransform& place(kv::GameObject& go, kv::Vec2 anchorMin, kv::Vec2 anchorMax, kv::Vec2 pivot, kv::Vec2 pos,
                         kv::Vec2 size) {
  auto& rt = go.AddComponent<kv::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  go.layer = kv::layers::UI;
  return rt;
}

kv::Text& text(kv::Engine& e, kv::GameObject& parent, const std::string& name, kv::Vec2 anchor, kv::Vec2 pos,
               kv::Vec2 size, const std::string& caption, float fontSize) {
  auto& go = e.createObject(name, &parent);
  place(go, anchor, anchor, {0.5f, 0.5f}, pos, size);
  auto& t = go.AddComponent<kv::Text>();
  t.text = caption;
  t.fontSize = fontSize;
  t.bold = true;
  return t;
}

// Where a banner of the SDK's position code sits: anchor and pivot.
kv::Vec2 anchorOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return {0.5f, 1};
    case AdPosition::Bottom: return {0.5f, 0};
    case AdPosition::TopLeft: return {0, 1};
    case AdPosition::TopRight: return {1, 1};
    case AdPosition::BottomLeft: return {0, 0};
    case AdPosition::BottomRight: return {1, 0};
    case AdPosition::Center: return {0.5f, 0.5f};
  }
  // A position code outside the enumeration falls back to top centre; y = 1 is the top edge.
  return {0.5f, 1};
}

}  // namespace

std::shared_ptr<kv::Texture> testAdPicture(Format format, int width, int height) {
  auto tex = std::make_shared<kv::Texture>();
  tex->name = std::string("test-ad-") + toString(format);
  tex->width = width;
  tex->height = height;
  tex->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const kv::Color c = formatColour(format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels with equal x + y share a stripe, so the bands run diagonally, 24 steps wide: sums
      // 0-23 are light, 24-47 dark.
      const bool stripe = ((x + y) / 24) % 2 == 0;
      // The shade also fades from 1.0 in row 0 to about 0.75 in the last row. An interstitial's
      // blue in a dark stripe of row 0 becomes 0.80 * 0.82 = 0.656, stored as 167.
      const float shade = (stripe ? 1.0f : 0.82f) * (0.75f + 0.25f * static_cast<float>(height - y) / height);
      // A white border six pixels wide replaces the stripes.
      const bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      unsigned char* px = &tex->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      px[0] = static_cast<unsigned char>(std::clamp(frame ? 1.0f : c.r * shade, 0.0f, 1.0f) * 255);
      px[1] = static_cast<unsigned char>(std::clamp(frame ? 1.0f : c.g * shade, 0.0f, 1.0f) * 255);
      px[2] = static_cast<unsigned char>(std::clamp(frame ? 1.0f : c.b * shade, 0.0f, 1.0f) * 255);
      px[3] = 255;
    }
  }
  return tex;
}

// The names given here are the ones the buttons' addListener calls use, so both have to change
// together.
OverlayControls::OverlayControls() {
  expose("CloseAd", &OverlayControls::CloseAd);
  expose("TapBanner", &OverlayControls::TapBanner);
}

void OverlayControls::CloseAd() {
  // The pointer is null until root() fills it in, just after adding the component.
  if (sdk) sdk->closeShowing();
}

void OverlayControls::TapBanner(int id) {
  if (sdk) sdk->tapBanner(id);
}

Overlay::Overlay(MobileAds& sdk) : sdk_(sdk) {}

Overlay::~Overlay() {
  // The page and the strips hang under the root, so this one call covers them. It reaches the
  // engine through sdk_, which therefore has to outlive the overlay.
  if (root_) sdk_.engine().destroy(*root_);
}

kv::GameObject& Overlay::root() {
  if (!root_) {
    kv::Engine& e = sdk_.engine();
    auto& go = e.createObject("AdsSdkOverlay");
    auto& canvas = go.AddComponent<kv::Canvas>();
    canvas.sortingOrder = kSortingOrder;
    place(go, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& controls = go.AddComponent<OverlayControls>();
    controls.sdk = &sdk_;
    controls_ = &controls;
    e.dontDestroyOnLoad(go);
    root_ = &go;
  }
  // Canvas units are screen pixels.
  const kv::Screen& screen = sdk_.engine().screen();
  // Set on every call, not just at creation, so a changed screen size is taken up the next time
  // the root is asked for.
  root_->GetComponent<kv::Canvas>()->referenceResolution = {static_cast<float>(screen.width),
                                                            static_cast<float>(screen.height)};
  return *root_;
}

void Overlay::openFullScreen(Format format, const std::string& adUnitId) {
  // Any earlier page goes first, so at most one is open.
  closeFullScreen();
  kv::Engine& e = sdk_.engine();
  // Also makes sure controls_ is set before the close button below uses it.
  kv::GameObject& parent = root();
  const kv::Screen& screen = e.screen();
  auto& page = e.createObject("AdsSdkFullScreen", &parent);
  place(page, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& picture = page.AddComponent<kv::Image>();
  // A quarter of the screen's size in each direction, but at least 64x36; a 1280x720 screen gets a
  // 320x180 picture.
  picture.sprite = testAdPicture(format, std::max(64, screen.width / 4), std::max(36, screen.height / 4));
  // Text and control sizes are fractions of the screen height, so the layout scales with it: at
  // 720 the title is 64.8 units high.
  const float h = static_cast<float>(screen.height);
  text(e, page, "Format", {0.5f, 0.5f}, {0, h * 0.12f}, {h * 1.6f, h * 0.16f},
       std::string("Test ad: ") + toString(format), h * 0.09f);
  text(e, page, "AdUnit", {0.5f, 0.5f}, {0, -h * 0.02f}, {h * 1.6f, h * 0.06f}, adUnitId, h * 0.035f);
  countdown_ = &text(e, page, "Countdown", {0.5f, 0.5f}, {0, -h * 0.14f}, {h * 1.6f, h * 0.07f}, "", h * 0.045f);
  auto& close = e.createObject("CloseControl", &page);
  // Anchor and pivot are both the top right corner, so the negative offset moves the control
  // inwards, by 21.6 units at height 720.
  place(close, {1, 1}, {1, 1}, {1, 1}, {-h * 0.03f, -h * 0.03f}, {h * 0.42f, h * 0.09f});
  auto& closeBack = close.AddComponent<kv::Image>();
  closeBack.color = {0, 0, 0, 0.7f};
  closeBack.cornerRadius = h * 0.02f;
  close.AddComponent<kv::Button>().addListener(*controls_, "CloseAd");
  closeCaption_ = &text(e, close, "Text", {0.5f, 0.5f}, {0, 0}, {h * 0.42f, h * 0.09f}, "Close  X", h * 0.04f);
  fullScreen_ = &page;
}

void Overlay::update(Format format, double elapsed, double countdown, bool rewardEarned) {
  if (!fullScreen_) return;
  // Rounded up and never below zero: a countdown of 5 with 3.2 elapsed shows 2, and 0 appears only
  // once the time is fully used.
  const int left = static_cast<int>(std::ceil(std::max(0.0, countdown - elapsed)));
  char line[96];
  if (format == Format::Rewarded) {
    if (rewardEarned) std::snprintf(line, sizeof line, "Reward earned");
    else std::snprintf(line, sizeof line, "Reward in %d s", left);
    // The caption warns that closing early forfeits the reward, and changes once it is earned.
    if (closeCaption_) closeCaption_->text = rewardEarned ? "Close  X" : "Skip (no reward)";
  } else if (format == Format::LandingPage) {
    std::snprintf(line, sizeof line, "The advertiser's page");
  } else {
    if (left > 0) std::snprintf(line, sizeof line, "Ad ends in %d s", left);
    else std::snprintf(line, sizeof line, "Ad finished");
  }
  if (countdown_) countdown_->text = line;
}

void Overlay::closeFullScreen() {
  if (fullScreen_) sdk_.engine().destroy(*fullScreen_);
  // The two texts sit under the page, so their references are dropped with it. Calling this with
  // no page open is harmless.
  fullScreen_.reset();
  countdown_.reset();
  closeCaption_.reset();
}

void Overlay::updateBanners(const std::vector<std::shared_ptr<BannerCore>>& banners) {
  kv::Engine& e = sdk_.engine();
  // Drops strips whose banner has left the list or whose object is already gone. The loop below
  // dereferences each strip's object and relies on this having run first.
  std::erase_if(strips_, [&](Strip& s) {
    const bool live = std::any_of(banners.begin(), banners.end(), [&](auto& b) { return b->id == s.id; });
    if (!live && s.object) e.destroy(*s.object);
    return !live || !s.object;
  });
  for (const auto& b : banners) {
    auto it = std::find_if(strips_.begin(), strips_.end(), [&](const Strip& s) { return s.id == b->id; });
    if (it == strips_.end()) {
      // A banner gets its strip when it is first visible; hiding it later only deactivates the
      // strip.
      if (!b->visible()) continue;
      auto& go = e.createObject("Banner" + std::to_string(b->id), &root());
      // Provisional geometry; the code below sets the real anchor and size in the same pass.
      place(go, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {320, 50});
      auto& img = go.AddComponent<kv::Image>();
      // The height is in density-independent units, not pixels: the 250 of a medium rectangle
      // passes 200, the 50 of a standard banner does not.
      img.color = b->size.height >= 200 ? kv::Color{0.20f, 0.22f, 0.30f, 0.95f} : kv::Color{0.95f, 0.93f, 0.85f, 0.97f};
      go.AddComponent<kv::Button>().addListener(*controls_, "TapBanner", b->id);
      auto& caption = text(e, go, "Text", {0.5f, 0.5f}, {0, 0}, {320, 50}, "", 18);
      caption.color = b->size.height >= 200 ? kv::Color::white() : kv::Color{0.1f, 0.1f, 0.12f, 1};
      // insert returns the new element's position, which stays right even if the vector had to
      // reallocate.
      it = strips_.insert(strips_.end(), Strip{b->id, kv::Ref<kv::GameObject>(&go)});
    }
    kv::GameObject& go = *it->object;
    // Strips are switched off while an ad is showing and return on a later call after it ends.
    go.SetActive(b->visible() && !sdk_.isShowing());
    if (!b->visible()) continue;
    const kv::Vec2 anchor = anchorOf(b->position);
    const kv::Vec2 size{b->widthInPixels(), b->heightInPixels()};
    auto* rt = go.GetComponent<kv::RectTransform>();
    // Using the same point as anchor and pivot keeps the strip flush with its edge: for
    // BottomRight, (1, 0), its own lower right corner meets the screen's.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    for (auto* t : go.GetComponentsInChildren<kv::Text>(true)) {
      t->text = std::string("Test ad: ") + (b->size.height >= 200 ? "medium rectangle" : "banner") + "  " +
                std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
      // Four tenths of the height, held between 12 and 28: a 50-pixel strip gets 20, a 250-pixel
      // one 28.
      t->fontSize = std::max(12.0f, std::min(size.y * 0.4f, 28.0f));
      if (auto* trt = t->gameObject().GetComponent<kv::RectTransform>()) trt->sizeDelta = size;
    }
  }
}

}  // namespace adsdk::detail
