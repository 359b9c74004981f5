#include "frontend/Window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/FrameLoop.h"
#include "frontend/AudioOutput.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"

namespace frontend {

namespace {
engine::KeyCode MapKey(SDL_Keycode k) {
  using engine::KeyCode;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    default: return KeyCode::None;
  }
}

// Whether the renderer draws through an OpenGL that is itself a software rasteriser (what a machine
// without a GPU driver falls back to), told by the renderer name the driver reports.
bool DrawsThroughSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (gl.find(software) != std::string::npos) return true;
  return false;
}

// SDL counts pixels from the top; the engine from the bottom.
glm::vec2 ToEngine(float x, float y) { return {x, static_cast<float>(engine::Screen::height) - y}; }
glm::vec2 ToEngine(glm::vec2 p) { return ToEngine(p.x, p.y); }

// Room kept free around a fitted window: its title bar and frame, and a little desktop.
constexpr double kFitMargin = 0.06;
}  // namespace

WindowSize FitWindowSize(WindowSize wanted, WindowSize area) {
  if (wanted.width <= 0 || wanted.height <= 0 || area.width <= 0 || area.height <= 0) return wanted;
  const double free = 1.0 - 2.0 * kFitMargin;
  const double scale = std::min({1.0, area.width * free / wanted.width, area.height * free / wanted.height});
  return {std::max(1, static_cast<int>(wanted.width * scale)), std::max(1, static_cast<int>(wanted.height * scale))};
}

namespace {
// Where a window opens: centred in the usable area of the display under it (the desktop less its
// panels), at a size that fits there.
SDL_Rect PlaceWindow(const WindowOptions& o) {
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), o.width, o.height};
  SDL_Rect usable{};
  if (o.offscreen || !o.fitDisplay || SDL_GetDisplayUsableBounds(0, &usable) != 0) return place;
  const WindowSize fitted = FitWindowSize({o.width, o.height}, {usable.w, usable.h});
  place.w = fitted.width;
  place.h = fitted.height;
  place.x = usable.x + (usable.w - place.w) / 2;
  place.y = usable.y + (usable.h - place.h) / 2;
  return place;
}
}  // namespace

// The mouse comes in window units, the screen is in drawn pixels: more of them on a dense display
// (a page on a phone, a high-density desktop).
glm::vec2 Window::WindowToPixels(int x, int y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const float sx = w > 0 ? static_cast<float>(engine::Screen::width) / static_cast<float>(w) : 1.0f;
  const float sy = h > 0 ? static_cast<float>(engine::Screen::height) / static_cast<float>(h) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

Window::Window() = default;
Window::~Window() { Close(); }

bool Window::DisplayAvailable() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

bool Window::Open(const WindowOptions& o) {
  ignoreInput_ = o.ignoreInput;
  if (o.offscreen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Draw in memory and stay there: presenting the software renderer's picture through the
    // system's (software) OpenGL costs more than drawing it, and loads a whole GL stack.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Debug::LogError(std::string("Cannot start the video system: ") + SDL_GetError());
    return false;
  }
  if (TTF_Init() != 0) engine::Debug::LogWarning(std::string("Text will not be drawn: ") + TTF_GetError());
  Uint32 flags = o.offscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  const SDL_Rect place = PlaceWindow(o);
  window_ = SDL_CreateWindow(o.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    engine::Debug::LogError(std::string("Cannot open the window: ") + SDL_GetError());
    return false;
  }
  if (!o.offscreen) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Without a GPU, OpenGL is a software rasteriser that redraws everything each frame; SDL's own
  // software renderer keeps pictures of what did not change and is many times faster here. A
  // renderer chosen by the user (SDL_RENDER_DRIVER) is kept.
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if (renderer_ && !(chosen && *chosen) && DrawsThroughSoftwareGl(renderer_)) {
    engine::Debug::Log("OpenGL here is a software rasteriser: drawing with the software renderer instead");
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // present straight to the window
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    engine::Debug::LogError(std::string("Cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (!o.offscreen) {
    // Window managers draw the title bar above the given place: keep it on the usable area.
    int top = 0;
    SDL_Rect usable{};
    if (SDL_GetWindowBordersSize(window_, &top, nullptr, nullptr, nullptr) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      int x = 0, y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      if (y - top < usable.y) SDL_SetWindowPosition(window_, x, usable.y + top);
    }
  }
  int w = place.w, h = place.h;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  engine::Screen::width = o.fixedScreen ? o.width : w;
  engine::Screen::height = o.fixedScreen ? o.height : h;
  scene_ = new SceneRenderer(renderer_);
  if (o.fixedScreen && !KeepFrameAtScreenSize()) return false;
  // Offscreen pictures and tests mix into the void, unless the caller chose a driver.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if ((o.offscreen || std::getenv("SHELFSORT_TESTS")) && !(driver && *driver))
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  audio_ = std::make_unique<AudioOutput>();
  if (!audio_->Open()) audio_.reset();
  return true;
}

bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Focus loss first, so the game saves what it must before it goes.
        engine::Application::SetFocus(false);
        engine::Application::Quit();
        quit_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        if (scene_) scene_->DropCaches();
        break;
      case SDL_WINDOWEVENT:
        if (ignoreInput_ && e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) break;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine::Application::SetFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine::Application::SetFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !frame_) {
          int w = 0, h = 0;
          SDL_GetRendererOutputSize(renderer_, &w, &h);
          engine::Screen::width = std::max(1, w);
          engine::Screen::height = std::max(1, h);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (ignoreInput_) break;
        if (!e.key.repeat) engine::Input::SetKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ignoreInput_) break;
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          pointerDown_ = e.type == SDL_MOUSEBUTTONDOWN;
          engine::Input::SetPointer(pointerDown_, ToEngine(WindowToPixels(e.button.x, e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (ignoreInput_) break;
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          engine::Input::SetPointerPosition(ToEngine(WindowToPixels(e.motion.x, e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        if (ignoreInput_) break;
        float x = e.tfinger.x * static_cast<float>(engine::Screen::width);
        float y = e.tfinger.y * static_cast<float>(engine::Screen::height);
        if (e.type == SDL_FINGERMOTION) engine::Input::SetPointerPosition(ToEngine(x, y));
        else engine::Input::SetPointer(e.type == SDL_FINGERDOWN, ToEngine(x, y));
        break;
      }
      default: break;
    }
  }
  return !quit_;
}

// The frame's picture follows the screen's size, which a replay may change between frames.
bool Window::KeepFrameAtScreenSize() {
  int w = 0, h = 0;
  if (frame_ && SDL_QueryTexture(frame_, nullptr, nullptr, &w, &h) == 0 && w == engine::Screen::width &&
      h == engine::Screen::height)
    return true;
  SDL_SetRenderTarget(renderer_, nullptr);
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, engine::Screen::width,
                             engine::Screen::height);
  if (frame_ && SDL_SetRenderTarget(renderer_, frame_) != 0) {
    SDL_DestroyTexture(frame_);
    frame_ = nullptr;
  }
  if (!frame_) engine::Debug::LogError(std::string("Cannot draw frames at the screen's size: ") + SDL_GetError());
  if (scene_) {
    scene_->DropCaches();  // its kept pictures were of the old size
    scene_->SetScreen(frame_);  // without a picture, straight into the window
  }
  return frame_ != nullptr;
}

void Window::Render() {
  if (!renderer_) return;
  if (frame_ && !KeepFrameAtScreenSize()) return;
  scene_->Draw();
  if (frame_) {
    // Scaled into the window whole, its shape kept, on black.
    int ww = 0, wh = 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    const double scale = std::min(static_cast<double>(ww) / engine::Screen::width,
                                  static_cast<double>(wh) / engine::Screen::height);
    const int dw = static_cast<int>(engine::Screen::width * scale), dh = static_cast<int>(engine::Screen::height * scale);
    const SDL_Rect to{(ww - dw) / 2, (wh - dh) / 2, dw, dh};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, frame_, nullptr, &to);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
    return;
  }
  SDL_RenderPresent(renderer_);
}

bool Window::Capture(Image& img) {
  if (!renderer_) return false;
  SDL_GetRendererOutputSize(renderer_, &img.width, &img.height);
  img.rgba.resize(static_cast<std::size_t>(img.width * img.height * 4));
  scene_->Draw();  // read back before present, whatever the renderer keeps afterwards
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, img.rgba.data(), img.width * 4) != 0) {
    engine::Debug::LogError(std::string("Cannot read the screen: ") + SDL_GetError());
    return false;
  }
  SDL_RenderPresent(renderer_);
  return true;
}

bool Window::SaveScreenshot(const std::string& path) {
#ifdef SHELFSORT_NO_PNG
  engine::Debug::LogError("This build writes no pictures: " + path + " was not written");
  return false;
#else
  Image img;
  return Capture(img) && WritePng(path, img);
#endif
}

void Window::Close() {
  audio_.reset();
  delete scene_;
  scene_ = nullptr;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  if (window_) {
    TTF_Quit();
    SDL_Quit();
  }
  window_ = nullptr;
}

int RunWindowed(const WindowOptions& options, int frames, const std::string& screenshotPath) {
  auto window = std::make_shared<Window>();
  Window& w = *window;
  if (!w.Open(options)) return 1;
  if (frames >= 0) {
    // A fixed step, so screenshots are the same on every run. Every frame is drawn, as in the
    // window (so that timing a run times the drawing too); the last one goes into the screenshot.
    for (int i = 0; i < frames && w.PumpEvents(); ++i) {
      engine::Engine::Tick(engine::Engine::kFixedStep);
      if (i + 1 < frames || screenshotPath.empty()) w.Render();
    }
    bool ok = screenshotPath.empty() ? true : w.SaveScreenshot(screenshotPath);
    return ok ? 0 : 1;
  }
  // One frame at a time for the platform's loop, which on some platforms returns between frames:
  // what the frames share lives with them, not on this stack.
  struct Loop {
    std::shared_ptr<Window> window;
    WindowOptions options;
    Uint64 last = SDL_GetPerformanceCounter();
    double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  };
  auto loop = std::make_shared<Loop>(Loop{std::move(window), options});
  engine::platform::FrameLoop::Run([loop]() -> double {
    Window& win = *loop->window;
    if (!win.PumpEvents() || engine::Application::quitRequested()) return -1;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double real = static_cast<double>(now - loop->last) / loop->freq;  // the monotonic clock
    double dt = std::clamp(real, 0.0, 0.1);                                 // game step, clamped after a stall
    loop->last = now;
    double budget = 0;
    if (loop->options.nextFrame) {
      float step = 0.0f;
      if (!loop->options.nextFrame(step)) return -1;
      dt = step;
      budget = step;
    }
    if (loop->options.nextFrame) engine::Engine::Tick(static_cast<float>(dt));
    else engine::Engine::Tick(static_cast<float>(dt), real);
    win.Render();
    const int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
    return budget > 0 ? budget : 1.0 / fps;
  }, nullptr);
  return 0;
}

}  // namespace frontend
