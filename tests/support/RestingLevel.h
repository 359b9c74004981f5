#pragma once
// A real level brought to rest through the game's own screens, and the malloc calls of a stretch of
// frames counted frame by frame: for the tests that require a resting frame, headless or drawn, to
// call no malloc. A drawn test passes a frame that ticks and draws.
#include <algorithm>
#include <cstddef>

#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "support/AllocationCounter.h"

namespace testsupport {

// Starts the game at `level` (the splash, then the level's scene) and runs until the board is built,
// the first nodes are in and every pop-in and the intro are over. False if the level's scene did not
// come up.
inline bool StartLevelAtRest(int level) {
  content::ui::RegisterShellScenes();
  content::RegisterGameScenes();
  engine::PlayerPrefs::SetInt("CurrentLevel", level);
  engine::PlayerPrefs::SetInt("ReachedLevel", level);
  content::ui::StartGame();
  engine::Engine::RunFor(2.5f);
  const engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene || scene->name() != content::SceneForLevel(level)) return false;
  engine::Engine::RunFor(4.0f);
  return true;
}

struct FrameAllocations {
  std::size_t most = 0;   // in the worst frame
  std::size_t total = 0;  // over all of them
};

// Runs `frames` frames through `frame` and counts the malloc calls of each.
template <class Frame>
FrameAllocations CountFrameAllocations(int frames, Frame frame) {
  AllocationCounter counter;
  FrameAllocations out;
  for (int i = 0; i < frames; ++i) {
    counter.Restart();
    frame();
    out.most = std::max(out.most, counter.Count());
    out.total += counter.Count();
  }
  return out;
}

}  // namespace testsupport
