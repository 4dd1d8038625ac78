#pragma once
// The desktop window of the game: an SDL window with an OpenGL 3.3 core
// context that draws an engine's scene and UI, plays its sound and feeds it
// real input. Nothing in the game calls it; it reads the engine between
// frames.
//
// Each frame: pollEvents() (input for the coming engine frame; returns the
// real seconds since the last call), the engine frame, then draw(). Presses
// and releases reach the UI controls inside the engine frame, through the
// engine's main-thread dispatcher.
// render(), capture() and present() split draw() for tests.
//
// Keys: F3 shows the frame counter, F11 toggles fullscreen, F12 saves a
// screenshot into the data directory. Both also reach the game like any other key. Esc is the back
// key, or the pause key while the scene claims it (input_map.h).
#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/screen_capture.h"
#include "frontend/audio_output.h"
#include "frontend/font.h"
#include "frontend/input_map.h"
#include "frontend/mesh_cache.h"
#include "frontend/render_quality.h"
#include "frontend/scene_renderer.h"
#include "frontend/scene_snapshot.h"
#include "frontend/screenshot.h"
#include "frontend/texture_cache.h"
#include "frontend/ui_layout.h"
#include "frontend/ui_pointer.h"
#include "frontend/ui_renderer.h"

namespace frontend {

struct WindowOptions {
  int width = 1280, height = 720;
  // A size larger than the screen is scaled down to fit it, its shape kept
  // (for a size nobody asked for: the default, or one kept from a bigger screen).
  bool fitScreen = false;
  bool fullscreen = false;
  std::string title = "Korvath";
  bool vsync = true;
  // Frames a second at most, for displays where vsync does not hold the
  // loop back (0: as fast as it goes).
  int maxFrameRate = 240;
  bool sound = true;
  int msaa = 4;  // samples on a graphics card; none on a software rasterizer or when unavailable
  bool shadows = true;
  std::vector<std::string> assetDirs;  // where texture and sound files are looked up
  // Where the UI font's rendered glyphs are kept between runs; empty: none.
  std::string fontCacheDir;
  // When set, a PNG is saved here at every scene change and when the result
  // screen shows, two frames later so it is drawn.
  std::string screenshotDir;
  bool showFrameCounter = false;
  // Keep the windowed size and the fullscreen choice (F11) in the engine's
  // preference store when they change and when the window closes.
  bool keepState = false;
};

struct FrameTimes {
  double simulation = 0;  // seconds, as reported by setSimulationTime
  double drawing = 0;     // render + present of the last frame
  double frame = 0;       // real time between the last two pollEvents calls
};

// $XDG_CACHE_HOME/korvath/<leaf>, else ~/.cache/korvath/<leaf>; empty when
// neither is known.
std::string userCacheDir(const std::string& leaf);

class Window {
 public:
  // Opens the window; throws std::runtime_error when no window or GL 3.3
  // context can be made. The engine must outlive the window.
  Window(kv::Engine& engine, WindowOptions options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  double pollEvents();
  bool closeRequested() const { return closeRequested_; }
  void draw();
  void render();
  // Saves the back buffer as PNG: call between render() and present().
  bool capture(const std::string& path);
  RgbaImage readPixels() const;
  void present();

  void setSimulationTime(double seconds) { times_.simulation = seconds; }
  const FrameTimes& times() const { return times_; }

  // Called with false when the window loses the focus (the application goes
  // to the background) and true when it gets it back.
  void onFocusChanged(std::function<void(bool)> fn) { focusHooks_.push_back(std::move(fn)); }

  int width() const { return width_; }  // drawable pixels
  int height() const { return height_; }
  const SceneSnapshot& snapshot() const { return snapshot_; }
  const std::vector<CanvasLayout>& layouts() const { return layouts_; }
  const SceneStats& sceneStats() const { return scene_->stats(); }
  const std::vector<std::string>& screenshotsSaved() const { return saved_; }
  bool hasSound() const { return audio_ && audio_->hasDevice(); }
  // Music plays at this share of its level: the full-screen ad overlay ducks
  // it (say 0.25) while it shows and sets 1 when it closes.
  void setMusicDuck(float level) { audio_->setMusicDuck(level); }
  AudioOutput& audio() { return *audio_; }
  // The quality drawn with (the player's choice, or the renderer's default
  // for Auto) and whether the renderer is a software rasterizer.
  kv::GraphicsQuality quality() const { return quality_; }
  bool softwareRenderer() const { return software_; }

 private:
  // A press or release of the pointer, handed to the UI inside the next
  // engine frame (after its input phase, so the touch it makes is visible to
  // the controls it reaches).
  struct PointerEvent {
    enum Kind { Down, Up, Cancel } kind;
    kv::Vec2 position;
  };
  struct PendingShot {
    std::string label;
    int framesLeft;
  };
  // Shared with the engine's scene-loaded hook, which may outlive the window.
  struct SceneWatch {
    std::vector<std::string> loaded;
  };

  void handle(const SDL_Event& e);
  void dispatchPointer(const std::vector<PointerEvent>& events);
  void applyScreen();
  void handleKey(const SDL_KeyboardEvent& e, bool down);
  void handleControllerButton(int button, bool down);
  kv::Vec2 pointerPixels(int x, int y) const;
  void pollController();
  void openController(int index);
  void setFocus(bool focused);
  void toggleFullscreen();
  void keepState();
  void drawFrameCounter();
  void followQuality();
  void takePendingShots();
  void takeRequestedCaptures();
  std::string nextShotPath(const std::string& label);

  // SDL's video and controller subsystems, for the window's lifetime.
  struct SdlVideo {
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool controllers = false;
  };

  // Declared in the order they are made; GL users come after the context so
  // they are freed before it.
  kv::Engine& engine_;
  WindowOptions options_;
  SdlVideo video_;
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window_{nullptr, SDL_DestroyWindow};
  std::unique_ptr<void, void (*)(SDL_GLContext)> context_{nullptr, SDL_GL_DeleteContext};
  std::unique_ptr<SDL_GameController, void (*)(SDL_GameController*)> controller_{nullptr, SDL_GameControllerClose};
  int width_ = 0, height_ = 0;

  FontAtlas fonts_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<MeshCache> meshes_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<AudioOutput> audio_;

  SceneCollector collector_;
  SceneSnapshot snapshot_;
  std::vector<CanvasLayout> layouts_;
  UiPointer pointer_;
  std::vector<PointerEvent> pointerEvents_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // watched by posted pointer events
  TouchTracker touch_;
  std::map<SDL_Keycode, kv::Key> heldKeys_;  // as what each held key was pressed
  std::map<int, kv::Key> heldButtons_;
  bool pointerInside_ = false;
  kv::Vec2 pointerPos_{};

  std::shared_ptr<SceneWatch> watch_;
  bool resultScreenWasActive_ = false;
  std::vector<PendingShot> pendingShots_;
  bool screenshotKey_ = false;
  int shotCounter_ = 0;
  std::vector<std::string> saved_;

  std::vector<std::function<void(bool)>> focusHooks_;
  bool closeRequested_ = false;
  bool fullscreen_ = false;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to come back to from fullscreen
  bool showFrameCounter_ = false;
  Uint64 lastPoll_ = 0;
  int appliedSleep_ = 0;  // none yet: the first frame applies the game's setting
  Uint64 lastPresent_ = 0;
  Uint64 drawStart_ = 0;
  FrameTimes times_;
  double smoothedFrame_ = 0;

  bool software_ = false;
  int qualityChoice_ = -2;  // the stored choice last applied
  kv::GraphicsQuality quality_ = kv::GraphicsQuality::High;
  RenderScaleControl scaleControl_;
};

}  // namespace frontend
