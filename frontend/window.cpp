/*
 * Runs the desktop side of each frame around the engine: SDL events become engine input, and the
 * engine's scene and UI become a drawn, presented frame. Polling updates keys, wheel and touches
 * at once but queues pointer presses, which reach the UI controls later through the engine's
 * dispatcher. Rendering takes a snapshot, lays out its canvases, and draws the scene and then the
 * UI; presenting saves screenshots from the back buffer, swaps, and feeds the measured time to the
 * render scale. The canvas layouts link the two halves: rendering rebuilds them, the next frame's
 * pointer events are tested against them, and they are emptied when game code may have freed the
 * objects they point to.
 */
#include "frontend/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/services/data_dir.h"
#include "engine/services/dispatcher.h"
#include "engine/services/platform.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "frontend/gl.h"
#include "frontend/loaded_libraries.h"
#include "frontend/window_state.h"

namespace frontend {

namespace {

// The counters are unsigned, so `to` must not be earlier than `from`: the difference would wrap to
// a huge time.
double secondsBetween(Uint64 from, Uint64 to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Works byte by byte, so "Track 1/b" becomes "Track_1_b" and an empty label becomes "scene". The
// cast is needed because isalnum is undefined for negative char values.
std::string fileSafe(const std::string& s) {
  std::string out;
  for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.empty() ? std::string("scene") : out;
}

// SDL applies these only to windows and contexts created afterwards, so this must run before each
// creation. Changing the sample count later therefore takes a new window.
void setGlAttributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// Mesa's CPU rasterizers: multisampling there costs several times the frame.
bool isSoftwareRasterizer() {
  // Needs a current context. A null answer becomes an empty name, which counts as hardware.
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("Software") != std::string::npos;
}

}  // namespace

// Relative values of either variable are ignored. With XDG_CACHE_HOME set to "cache" and HOME to
// "/home/u", the leaf "x" gives "/home/u/.cache/korvath/x". The directory is only named here, not
// created.
std::string userCacheDir(const std::string& leaf) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return (std::filesystem::path(xdg) / "korvath" / leaf).string();
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return (std::filesystem::path(home) / ".cache" / "korvath" / leaf).string();
  return {};
}

Window::SdlVideo::SdlVideo() {
  // Video is required, so its failure stops the window from being made; controllers are optional
  // and only leave the flag false.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Window::SdlVideo::~SdlVideo() {
  // Closing the display unloads the GL driver; see the helper's note.
  keepLoadedLibrariesForLeakCheck();
  // Quits only what was started. The window declares this member before its SDL window and
  // context, so both are gone by the time this runs.
  if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The frame counter flag reads `options_`, not the parameter, which has been moved from by then;
// this relies on `options_` being declared earlier. If the constructor throws, the members already
// built release themselves, but ~Window does not run.
Window::Window(kv::Engine& engine, WindowOptions options)
    : engine_(engine), options_(std::move(options)), showFrameCounter_(options_.showFrameCounter) {
  // Hidden until the window to keep is known, so a replaced one never shows.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // First without multisampling: that is the window a software rasterizer
  // keeps (multisampling there costs several times the frame), and opening
  // it once instead of twice saves part of a start. On a graphics card a
  // multisampled window replaces it when the display offers one.
  // A window beyond the screen's edges hides the menus' corners.
  if (options_.fitScreen && !options_.fullscreen) {
    // Only ever shrinks, because at least one side must exceed the usable area. For 2560×1440 on a
    // usable 1920×1200 the ratios are 0.75 and 0.83; the smaller one gives 1920×1080. If the
    // bounds cannot be read, the size stays as asked.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (options_.width > usable.w || options_.height > usable.h)) {
      const double scale = std::min(static_cast<double>(usable.w) / options_.width,
                                    static_cast<double>(usable.h) / options_.height);
      options_.width = std::max(1, static_cast<int>(options_.width * scale));
      options_.height = std::max(1, static_cast<int>(options_.height * scale));
    }
  }
  // Captures by reference, so both calls use the size fitted above and the same flags.
  auto openWindow = [&] {
    return SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                            options_.height, flags);
  };
  setGlAttributes(0);
  window_.reset(openWindow());
  if (!window_) throw std::runtime_error(std::string("Cannot open a window: ") + SDL_GetError());
  context_.reset(SDL_GL_CreateContext(window_.get()));
  if (!context_) throw std::runtime_error(std::string("Cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
  // The renderer's name can only be read once a context is current, which is why this test follows
  // the first window.
  if (options_.msaa > 0 && !isSoftwareRasterizer()) {
    setGlAttributes(options_.msaa);
    // Held in locals until both exist, so a failure at either step leaves the first window
    // untouched. The context is declared second and is therefore destroyed before its window.
    decltype(window_) window(openWindow(), SDL_DestroyWindow);
    decltype(context_) context(window ? SDL_GL_CreateContext(window.get()) : nullptr, SDL_GL_DeleteContext);
    if (context) {
      context_ = std::move(context);  // the single-sampled context goes first, then its window
      window_ = std::move(window);
    } else {
      // The attempt may have changed which context is current; the GL calls below must reach the
      // one that was kept.
      SDL_GL_MakeCurrent(window_.get(), context_.get());
    }
  }
  SDL_ShowWindow(window_.get());
  // The swap interval belongs to the current context, so it is set after the choice between the
  // two windows.
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  fullscreen_ = options_.fullscreen;
  // Taken from the options after fitting, so leaving fullscreen returns to a size that was reduced
  // for the screen if need be.
  windowedWidth_ = options_.width;
  windowedHeight_ = options_.height;
  SDL_GL_GetDrawableSize(window_.get(), &width_, &height_);
  engine_.system<kv::ScreenCapture>().attachDisplay(true);

  if (!options_.fontCacheDir.empty()) fonts_.setCacheDir(options_.fontCacheDir);
  // The order matters: the UI renderer takes face 0 as regular and face 1 as bold. A font that
  // fails to load is logged and does not stop the start.
  for (const char* path : {kFontRegular, kFontBold}) {
    std::string error;
    if (fonts_.addFace(path, error) < 0) engine_.log().error("UI font: " + error);
  }
  textures_ = std::make_unique<TextureCache>(options_.assetDirs, engine_.log());
  meshes_ = std::make_unique<MeshCache>();
  // Must be known before followQuality(), which also needs the scene renderer to exist.
  software_ = isSoftwareRasterizer();
  SceneRendererOptions sceneOptions;
  sceneOptions.shadows = options_.shadows;
  scene_ = std::make_unique<SceneRenderer>(*textures_, *meshes_, sceneOptions);
  followQuality();
  ui_ = std::make_unique<UiRenderer>(fonts_, *textures_);
  audio_ = std::make_unique<AudioOutput>(engine_.log(), options_.assetDirs, options_.sound);
  audio_->prepareGeneratedSounds();

  // The first controller that opens wins. SDL_NumJoysticks is negative on error, which skips the
  // loop.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) openController(i);

  watch_ = std::make_shared<SceneWatch>();
  // The hook only records names. pollEvents() sees a non-empty list as a sign that the layouts are
  // stale, and render() turns the names into screenshots and empties it.
  engine_.onSceneLoaded([watch = std::weak_ptr<SceneWatch>(watch_)](const std::string& name) {
    if (auto w = watch.lock()) w->loaded.push_back(name);
  });
  if (auto& platform = engine_.services().platform)
    platform->clipboardHook = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
}

// Undoes what the constructor attached to the engine, so nothing there calls into SDL for the
// clipboard once video has shut down. This is why the engine must still be alive here.
Window::~Window() {
  keepState();
  engine_.system<kv::ScreenCapture>().attachDisplay(false);
  if (auto& platform = engine_.services().platform) platform->clipboardHook = nullptr;
}

// `index` is a device position, as in SDL's "added" event, not the instance id that its "removed"
// event carries.
void Window::openController(int index) {
  if (!video_.controllers || !SDL_IsGameController(index)) return;
  controller_.reset(SDL_GameControllerOpen(index));
  if (controller_) engine_.log().info(std::string("Game controller: ") + SDL_GameControllerName(controller_.get()));
}

// Converts from window units with y down to drawable pixels with y up, aiming at the middle of the
// unit. With an 800×600 window and a 1600×1200 drawable, (0, 0) becomes (1, 1199). A zero window
// size falls back to a scale of 1.
kv::Vec2 Window::pointerPixels(int x, int y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(width_) / ww : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(height_) / wh : 1.0f;
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(height_) - (static_cast<float>(y) + 0.5f) * sy};
}

// Key releases made while another window has the focus may not arrive here, so everything held is
// let go now. The cancel is queued rather than applied, so it stays behind a press from the same
// poll.
void Window::setFocus(bool focused) {
  if (!focused) {
    engine_.input().releaseAll();
    heldKeys_.clear();
    heldButtons_.clear();
    touch_.release(pointerPos_);
    pointerEvents_.push_back({PointerEvent::Cancel, pointerPos_});
  }
  for (auto& hook : focusHooks_) hook(focused);
}

void Window::toggleFullscreen() {
  const bool on = !fullscreen_;
  // On failure the flag, the window size and the stored preference all stay as they were.
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    engine_.log().warning(std::string("Fullscreen: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  if (!on) SDL_SetWindowSize(window_.get(), windowedWidth_, windowedHeight_);
  keepState();
}

// Stores the windowed size even in fullscreen, so a later run can still return to it. Does nothing
// without a preference store.
void Window::keepState() {
  if (!options_.keepState) return;
  if (auto& prefs = engine_.services().prefs) WindowState{windowedWidth_, windowedHeight_, fullscreen_}.save(*prefs);
}

void Window::handleKey(const SDL_KeyboardEvent& e, bool down) {
  // Auto-repeat is dropped first; otherwise holding F11 would keep toggling fullscreen.
  if (e.repeat) return;
  if (down && e.keysym.sym == SDLK_F3) showFrameCounter_ = !showFrameCounter_;
  if (down && e.keysym.sym == SDLK_F11) toggleFullscreen();
  if (down && e.keysym.sym == SDLK_F12) screenshotKey_ = true;
  // The mapping depends on the game's state at this moment. If Esc goes down as the pause key and
  // the claim ends before it comes up, the map below still releases the pause key, which would
  // otherwise stay held.
  kv::Key key = keyFromSdl(e.keysym.sym, engine_.input().pauseKeyClaimed(), engine_.input().textEntry());
  // Released as what it was pressed as, even if the claim changed meanwhile.
  if (down) heldKeys_[e.keysym.sym] = key;
  else if (auto it = heldKeys_.find(e.keysym.sym); it != heldKeys_.end()) key = it->second, heldKeys_.erase(it);
  // An Unknown press was recorded too, so its release also ends here even if the key has gained a
  // meaning since.
  if (key == kv::Key::Unknown) return;
  if (down) engine_.input().pressKey(key);
  else engine_.input().releaseKey(key);
}

// Pairs press and release through a map as handleKey() does. The map also tells which keys to
// release when the pad is unplugged.
void Window::handleControllerButton(int button, bool down) {
  kv::Key key = keyFromControllerButton(button, engine_.input().pauseKeyClaimed());
  if (down) heldButtons_[button] = key;
  else if (auto it = heldButtons_.find(button); it != heldButtons_.end()) key = it->second, heldButtons_.erase(it);
  if (key == kv::Key::Unknown) return;
  if (down) engine_.input().pressKey(key);
  else engine_.input().releaseKey(key);
}

void Window::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_KEYDOWN: handleKey(e.key, true); break;
    case SDL_KEYUP: handleKey(e.key, false); break;
    case SDL_TEXTINPUT: engine_.input().typeText(e.text.text); break;
    case SDL_MOUSEMOTION: {
      pointerPos_ = pointerPixels(e.motion.x, e.motion.y);
      pointerInside_ = true;
      // Hover is applied at once, against the layouts of the last render; presses wait in the
      // queue for dispatchPointer().
      pointer_.move(pointerPos_, layouts_);
      touch_.move(pointerPos_);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointerPos_ = pointerPixels(e.button.x, e.button.y);
      pointerEvents_.push_back({PointerEvent::Down, pointerPos_});
      touch_.press(pointerPos_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointerPos_ = pointerPixels(e.button.x, e.button.y);
      pointerEvents_.push_back({PointerEvent::Up, pointerPos_});
      touch_.release(pointerPos_);
      break;
    case SDL_MOUSEWHEEL: {
      const float y = static_cast<float>(e.wheel.y);
      // With a flipped wheel direction SDL reports opposite values, so negating gives the game one
      // convention: a flipped 1 arrives as -1.
      engine_.input().addWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y);
      break;
    }
    case SDL_WINDOWEVENT:
      // Remembers only sizes of a plain window. A maximized or fullscreen size would overwrite the
      // one to come back to.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_ &&
          !(SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
        windowedWidth_ = e.window.data1;
        windowedHeight_ = e.window.data2;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setFocus(false);
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setFocus(true);
      else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        // Keeps render() from hovering the last known position again while the pointer is outside.
        pointerInside_ = false;
        pointer_.leave();
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (!controller_) openController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here `which` is an instance id, so it is compared with the open controller's own id;
      // removing another pad changes nothing.
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_.get())) == e.cdevice.which) {
        controller_.reset();
        // pollController() sets no axes without a controller, so the last steering and throttle
        // would otherwise stay in force.
        engine_.input().setAxes(0, 0, 0);
        // Keys recorded as Unknown were never pressed in the engine, so they are skipped.
        for (const auto& [button, key] : heldButtons_)
          if (key != kv::Key::Unknown) engine_.input().releaseKey(key);
        heldButtons_.clear();
        // Another pad still plugged in takes over.
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
          if (SDL_JoystickGetDeviceInstanceID(i) != e.cdevice.which) openController(i);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN: handleControllerButton(e.cbutton.button, true); break;
    case SDL_CONTROLLERBUTTONUP: handleControllerButton(e.cbutton.button, false); break;
    default: break;
  }
}

// Reads the sticks as they stand after the event queue is drained, so a pad removed in this poll
// is no longer asked.
void Window::pollController() {
  if (!controller_) return;
  SDL_GameController* c = controller_.get();
  const DriveAxes a = axesFromController(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                                         SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                                         SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  engine_.input().setAxes(a.steer, a.throttle, a.brake);
}

double Window::pollEvents() {
  const Uint64 now = SDL_GetPerformanceCounter();
  // The first call has no earlier time to measure from and reports a sixtieth of a second.
  const double dt = lastPoll_ ? secondsBetween(lastPoll_, now) : 1.0 / 60.0;
  lastPoll_ = now;
  times_.frame = dt;
  // Each frame moves the average a tenth of the way: from 0.016 s, a frame of 0.026 s gives 0.017
  // s. The first value is taken as it is.
  smoothedFrame_ = smoothedFrame_ > 0 ? smoothedFrame_ * 0.9 + dt * 0.1 : dt;
  // A scene loaded outside a frame has freed what the last layout points to.
  if (!watch_->loaded.empty()) layouts_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  pollController();
  applyScreen();
  engine_.input().setScreenSize({static_cast<float>(width_), static_cast<float>(height_)});
  engine_.input().setTouches(touch_.frame());
  if (!pointerEvents_.empty()) {
    // Empties the queue before anything is dispatched, so events that arrive later form a new
    // batch.
    auto events = std::exchange(pointerEvents_, {});
    auto& dispatcher = engine_.services().dispatcher;
    if (dispatcher) {
      // The closure holds a plain `this` and may still be waiting when the window is destroyed.
      // `alive_` goes with the window, so its weak pointer tells the closure to do nothing.
      dispatcher->post([this, alive = std::weak_ptr<int>(alive_), events = std::move(events)] {
        if (!alive.expired()) dispatchPointer(events);
      });
    } else {
      dispatchPointer(events);
    }
  }
  return dt;
}

void Window::applyScreen() {
  // The game sees the drawable size in pixels; its sleep setting becomes the
  // desktop's screen saver.
  SDL_GL_GetDrawableSize(window_.get(), &width_, &height_);
  kv::Screen& screen = engine_.screen();
  screen.width = width_;
  screen.height = height_;
  // SDL is called only when the setting changes, not on each frame.
  if (screen.sleepTimeout == appliedSleep_) return;
  appliedSleep_ = screen.sleepTimeout;
  if (appliedSleep_ == kv::SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

// Replays a batch in the order it arrived. In Down, Up, Down, a click on the Up empties the
// layouts, so the second Down finds no control; the next render() lays them out again.
void Window::dispatchPointer(const std::vector<PointerEvent>& events) {
  for (const PointerEvent& e : events) {
    switch (e.kind) {
      case PointerEvent::Down: pointer_.down(e.position, layouts_); break;
      case PointerEvent::Cancel: pointer_.cancel(); break;
      case PointerEvent::Up:
        if (pointer_.up(e.position, layouts_)) {
          audio_->playNamed("click", 0.6f);
          // The press ran game code that may have changed the UI: later
          // events of this batch must not meet the old layout.
          layouts_.clear();
        }
        break;
    }
  }
}

void Window::followQuality() {
  const auto& prefs = engine_.services().prefs;
  // No stored choice and no preference store both read as -1. The last applied choice starts at
  // -2, so the first call always sets a quality; later calls return early until the player changes
  // it.
  const int choice = prefs ? prefs->GetInt(kv::kGraphicsQualityPref, -1) : -1;
  if (choice == qualityChoice_) return;
  qualityChoice_ = choice;
  quality_ = resolveQuality(kv::graphicsQualityFrom(choice), software_);
  const RenderQuality q = renderQualityFor(quality_);
  scene_->setQuality(q);
  // The range goes in before the scale is read, so the scene gets the scale that the control gives
  // for the new quality.
  scaleControl_.setRange(q.minRenderScale, q.maxRenderScale);
  scene_->setRenderScale(scaleControl_.scale());
  engine_.log().info(std::string("Graphics quality: ") + kv::graphicsQualityName(quality_) +
                     (software_ ? " (software renderer)" : ""));
}

void Window::render() {
  // present() measures the drawing time from here, so each present() needs a render() before it.
  drawStart_ = SDL_GetPerformanceCounter();
  followQuality();
  SDL_GL_GetDrawableSize(window_.get(), &width_, &height_);
  collector_.collect(engine_, snapshot_);

  if (!options_.screenshotDir.empty()) {
    for (const std::string& name : watch_->loaded) pendingShots_.push_back({name, 2});
    // Compares with the previous frame, so the result screen is shot once when it appears and not
    // on every frame it stays up.
    if (snapshot_.resultScreenActive && !resultScreenWasActive_) pendingShots_.push_back({kResultScreenName, 2});
  }
  // Emptied even when no screenshots are wanted: a name left in the list would make pollEvents()
  // drop the layouts on every frame.
  watch_->loaded.clear();
  resultScreenWasActive_ = snapshot_.resultScreenActive;

  const kv::Vec2 size{static_cast<float>(width_), static_cast<float>(height_)};
  layouts_ = layoutCanvases(snapshot_.canvases, size);
  // Hover follows controls that move under a still pointer.
  if (pointerInside_ && !pointer_.isDown()) pointer_.move(pointerPos_, layouts_);

  // The scene goes first because the UI is drawn over it; the frame counter comes after the
  // canvases and so lies on top of them.
  scene_->render(snapshot_, engine_.renderSettings(), width_, height_);
  ui_->begin(width_, height_);
  for (const CanvasLayout& canvas : layouts_) ui_->drawCanvas(canvas, pointer_);
  if (showFrameCounter_) drawFrameCounter();
  ui_->end();

  audio_->sync(snapshot_, engine_.audio(), engine_.time().unscaledDeltaTime);
  textures_->collect();
  meshes_->collect();
}

void Window::drawFrameCounter() {
  // Grows with the window but never shrinks below its 720-pixel size: a height of 1440 gives a
  // scale of 2 and an 800×48 box at (8, 6).
  const float s = std::max(1.0f, static_cast<float>(height_) / 720.0f);
  const double fps = smoothedFrame_ > 0 ? 1.0 / smoothedFrame_ : 0;
  char line[128];
  // The \xC2\xB7 bytes are a middle dot in UTF-8. The space after each escape ends it; a hex digit
  // there would be read as part of it. The drawing time shown is the previous frame's, since this
  // one is not finished.
  std::snprintf(line, sizeof line, "%.0f fps \xC2\xB7 %.1f ms  (sim %.1f \xC2\xB7 draw %.1f)  %s %.0f%%", fps,
                smoothedFrame_ * 1000, times_.simulation * 1000, times_.drawing * 1000, kv::graphicsQualityName(quality_),
                scene_->stats().renderScale * 100);
  // In the bottom-left corner, under the driving buttons: the top-left one
  // is the HUD's (health) and the menus' (rank).
  const Rect box{4 * s, 3 * s, 400 * s, 24 * s};
  ui_->panel(box, {0.05f, 0.06f, 0.08f, 0.72f}, 6 * s);
  ui_->text(line, {box.x + 8 * s, box.y, box.w - 16 * s, box.h}, 13 * s, {0.85f, 1.0f, 0.85f, 1},
            kv::TextAnchor::MiddleLeft, false, false);
}

// Binds the window's own framebuffer for reading, whichever one drawing left bound. The back
// buffer's contents are undefined after a swap, so this must run before it.
RgbaImage Window::readPixels() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  return readFramebuffer(width_, height_);
}

bool Window::capture(const std::string& path) {
  std::string error;
  if (!writePng(path, readPixels(), error)) {
    engine_.log().warning("Screenshot not saved: " + error);
    return false;
  }
  // Only files that were really written are listed; a failure is logged and returned as false.
  saved_.push_back(path);
  engine_.log().info("Screenshot saved: " + path);
  return true;
}

// The first shot labelled "Track 1" becomes "001-Track_1.png". The number rises with each path
// made, even if saving then fails, so names within a run do not repeat.
std::string Window::nextShotPath(const std::string& label) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%03d-", ++shotCounter_);
  return (std::filesystem::path(options_.screenshotDir) / (prefix + fileSafe(label) + ".png")).string();
}

void Window::takePendingShots() {
  for (auto it = pendingShots_.begin(); it != pendingShots_.end();) {
    // A shot queued with 2 by render() drops to 1 in the same frame's present() and is taken in
    // the next one, when the new scene has been drawn twice.
    if (--it->framesLeft > 0) {
      ++it;
      continue;
    }
    capture(nextShotPath(it->label));
    it = pendingShots_.erase(it);
  }
  if (screenshotKey_) {
    screenshotKey_ = false;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&now));
    const auto& dir = engine_.services().dataDirectory;
    // Without a data directory the bare name is used, which lands in the working directory.
    auto inDataDir = [&dir](const std::string& name) { return dir ? dir->file(name) : name; };
    const std::string base = std::string("screenshot-") + stamp;
    std::string path = inDataDir(base + ".png");
    // The stamp only resolves seconds, so a second shot within the same second gets "-2" and a
    // third "-3".
    for (int n = 2; std::filesystem::exists(path); ++n) path = inDataDir(base + "-" + std::to_string(n) + ".png");
    capture(path);
  }
}

// Captures the game asked for (the developer screenshot key), at their size factor.
void Window::takeRequestedCaptures() {
  auto* capture = engine_.findSystem<kv::ScreenCapture>();
  if (!capture) return;
  for (const kv::ScreenCaptureRequest& r : capture->take()) {
    std::string error;
    // Each request reads the back buffer again and is enlarged by its own factor. A failed write
    // is logged and the remaining requests still run.
    if (!writePng(r.path, enlarged(readPixels(), r.superSize), error)) {
      engine_.log().warning("Screenshot not saved: " + error);
      continue;
    }
    saved_.push_back(r.path);
    engine_.log().info("Screenshot saved: " + r.path);
  }
}

void Window::present() {
  // Both kinds of capture read the back buffer, so they come before the swap.
  takePendingShots();
  takeRequestedCaptures();
  SDL_GL_SwapWindow(window_.get());
  // Includes captures and any wait inside the swap, but not the frame-rate delay below, so that
  // pause does not look like slow drawing to the scale control.
  times_.drawing = secondsBetween(drawStart_, SDL_GetPerformanceCounter());
  scene_->setRenderScale(scaleControl_.update(times_.drawing));
  if (options_.maxFrameRate > 0 && lastPresent_) {
    // At 240 frames a second the period is about 4.17 ms; if 3 ms have passed since the last
    // present, 1.17 ms are spare and the delay is 1 ms. Fractions are cut off, and a spare time of
    // 1 ms or less is not slept.
    const double spare = 1.0 / options_.maxFrameRate - secondsBetween(lastPresent_, SDL_GetPerformanceCounter());
    if (spare > 0.001) SDL_Delay(static_cast<Uint32>(spare * 1000));
  }
  // Read after the delay, so the next period counts from the end of this one.
  lastPresent_ = SDL_GetPerformanceCounter();
}

void Window::draw() {
  render();
  present();
}

}  // namespace frontend
