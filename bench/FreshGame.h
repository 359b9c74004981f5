#pragma once
// A benchmark's game started from nothing: engine and game statics reset, log lines kept off
// stderr, a throw-away data folder; all of it undone at the end. Declare it first among a fixture's
// members, so that it is made before and undone after everything else the fixture holds.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/Prefs.h"
#include "playtest/GameStatics.h"

namespace bench {

class FreshGame {
 public:
  FreshGame() {
    engine::Debug::echoToStderr = false;
    engine::Engine::Reset();
    tools::ResetGameStatics();
    dir_ = (std::filesystem::temp_directory_path() / "shelfsort-bench-XXXXXX").string();
    if (!::mkdtemp(dir_.data())) dir_.clear();
    engine::Application::SetPersistentDataPath(dir_);
  }
  ~FreshGame() {
    engine::Engine::Reset();
    tools::ResetGameStatics();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // Starts the game through its splash at `level` (seed 5) and runs until the board is built, its
  // first nodes are in and every pop-in is over.
  static void StartAtLevel(int level) {
    engine::Random::InitState(5);
    content::ui::RegisterShellScenes();
    content::RegisterGameScenes();
    engine::PlayerPrefs::SetInt("CurrentLevel", level);
    engine::PlayerPrefs::SetInt("ReachedLevel", level);
    content::ui::StartGame();
    engine::Engine::RunFor(7.0f);
  }
  FreshGame(const FreshGame&) = delete;
  FreshGame& operator=(const FreshGame&) = delete;

 private:
  std::string dir_;
};

}  // namespace bench
