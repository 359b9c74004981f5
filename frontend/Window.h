#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace frontend {

class SceneRenderer;
class AudioOutput;
struct Image;

struct WindowOptions {
  int width = 720;  // portrait by default
  int height = 1280;
  bool offscreen = false;  // render to memory (no display needed)
  std::string title = "shelfsort";
  // When set, each frame's time step comes from here instead of the clock (a replay at its
  // recorded pace); false ends the run.
  std::function<bool(float& dt)> nextFrame;
  bool ignoreInput = false;  // the player's keys, pointer and focus do not reach the game
  // A window larger than the display's usable area (less room for its title bar) opens at the
  // largest size of the same shape that fits, centred in that area.
  bool fitDisplay = true;
  // The game's screen stays width x height whatever size the window has, and each frame is scaled
  // into the window: a replay's recorded pointer positions need the recorded size.
  bool fixedScreen = false;
};

// The first size of a window asked for at `wanted`, on a usable area of `area` (both in points):
// `wanted` when it fits the area less a margin, else scaled down keeping its aspect.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize FitWindowSize(WindowSize wanted, WindowSize area);

// The SDL2 window: feeds engine::Input, reports focus and quit to the engine, draws the engine's
// visible objects each frame and plays its sounds. Nothing outside frontend/ knows SDL.
class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a window can be opened here (a display, or SDL_VIDEODRIVER chosen by the user).
  static bool DisplayAvailable();

  bool Open(const WindowOptions& options);
  // Handles pending events; false once the user closed the window.
  bool PumpEvents();
  void Render();
  bool SaveScreenshot(const std::string& path);
  // Draws the current frame and reads it back (then presents it).
  bool Capture(Image& out);
  void Close();

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SceneRenderer* scene() const { return scene_; }
  // The sound device, or null when none could be opened.
  AudioOutput* audio() const { return audio_.get(); }

 private:
  glm::vec2 WindowToPixels(int x, int y) const;
  bool KeepFrameAtScreenSize();


  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SceneRenderer* scene_ = nullptr;
  // With a fixed screen, frames are drawn here at the screen's size, then scaled into the window.
  SDL_Texture* frame_ = nullptr;
  std::unique_ptr<AudioOutput> audio_;
  bool quit_ = false;
  bool pointerDown_ = false;
  bool ignoreInput_ = false;
};

// Runs the game in a window until it is closed (frames < 0) or for a number of frames, then writes
// a screenshot when a path is given. Returns the process exit code.
int RunWindowed(const WindowOptions& options, int frames, const std::string& screenshotPath);

}  // namespace frontend
