#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

int main(int argc, char** argv) {
  CLI::App app{"shelfsort: a sort puzzle game"};
  app.set_version_flag("--version", std::string("shelfsort ") + SHELFSORT_VERSION);
  int frames = 0;
  std::string dataDir;
  bool headless = false;
  app.add_option("--frames", frames, "Run this many frames and exit")->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", dataDir, "Folder for prefs and files (default: $XDG_DATA_HOME/shelfsort)");
  app.add_flag("--headless", headless, "Run without a window");
  CLI11_PARSE(app, argc, argv);

  if (!dataDir.empty()) engine::Application::SetPersistentDataPath(dataDir);
  engine::Engine::RunFrames(frames);
  std::printf("ran %d frames, game time %.3f s\n", engine::Time::frameCount, static_cast<double>(engine::Time::time));
  return 0;
}
