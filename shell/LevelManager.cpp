/*
 * Moves a level through start, win and loss: each call updates the shared playing flag and raises
 * its static event, and a win then advances the stored counters.
 */
#include "shell/LevelManager.h"

#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"

namespace Quarn::Loft::SceneManagement {

void LevelManager::StartLevel() {
  EnsureShellResetHook();
  // Handlers of the start event still read IsLevelPlaying as false.
  LevelStart.Raise();
  IsLevelPlaying = true;
}

void LevelManager::InitLevelComplete(std::optional<int> /*score*/) {
  EnsureShellResetHook();
  IsLevelPlaying = false;
  const int current = PlayerPrefKeys::CurrentLevel();
  LevelComplete.Raise();
  // A replayed earlier level (picked in the level select) leaves the reached level alone.
  if (PlayerPrefKeys::CurrentLevel() >= PlayerPrefKeys::ReachedLevel()) PlayerPrefKeys::SetReachedLevel(current + 1);
  // With current 3 and reached 5, only current moves, to 4; with both at 5, both become 6.
  PlayerPrefKeys::SetCurrentLevel(current + 1);
}

void LevelManager::InitLevelFail(std::optional<int> /*score*/) {
  EnsureShellResetHook();
  IsLevelPlaying = false;
  LevelFail.Raise();
}

void LevelManager::ResetStatics_() {
  LevelStart.Clear();
  LevelComplete.Clear();
  LevelFail.Clear();
  IsLevelPlaying = false;
}

}  // namespace Quarn::Loft::SceneManagement
