#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "frontend/Window.h"

int main(int argc, char** argv) {
  CLI::App app{"shelfsort: a sort puzzle game"};
  app.set_version_flag("--version", std::string("shelfsort ") + SHELFSORT_VERSION);
  int frames = -1;
  std::string dataDir, screenshot;
  bool headless = false;
  app.add_option("--frames", frames, "Run this many frames and exit")->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", dataDir, "Folder for prefs and files (default: $XDG_DATA_HOME/shelfsort)");
  app.add_flag("--headless", headless, "Run without a window");
  app.add_option("--screenshot", screenshot, "Render offscreen and write the last frame to this PNG file");
  CLI11_PARSE(app, argc, argv);

  if (!dataDir.empty()) engine::Application::SetPersistentDataPath(dataDir);

  if (!screenshot.empty()) {
    frontend::WindowOptions options;
    options.offscreen = true;
    return frontend::RunWindowed(options, frames < 0 ? 1 : frames, screenshot);
  }
  if (headless || frames >= 0) {
    engine::Engine::RunFrames(frames < 0 ? 0 : frames);
    std::printf("ran %d frames, game time %.3f s\n", engine::Time::frameCount, static_cast<double>(engine::Time::time));
    return 0;
  }
  if (!frontend::Window::DisplayAvailable()) {
    std::fprintf(stderr,
                 "shelfsort: no display to open a window on.\n"
                 "Run it headless instead, for example: shelfsort --headless --frames 600\n"
                 "or render offscreen: shelfsort --screenshot shot.png --frames 60\n");
    return 3;
  }
  return frontend::RunWindowed(frontend::WindowOptions{}, -1, "");
}
