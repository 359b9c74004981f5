#pragma once
#include <optional>

#include "engine/core/Event.h"

namespace Quarn::Loft::SceneManagement {

// The start, win and loss of a level, and the level counters they move.
class LevelManager {
 public:
  static void StartLevel();
  // The score is accepted and not used.
  static void InitLevelComplete(std::optional<int> score = std::nullopt);
  static void InitLevelFail(std::optional<int> score = std::nullopt);

  static inline engine::Event<> LevelStart;
  static inline engine::Event<> LevelComplete;
  static inline engine::Event<> LevelFail;
  static inline bool IsLevelPlaying = false;

  static void ResetStatics_();
};

}  // namespace Quarn::Loft::SceneManagement
