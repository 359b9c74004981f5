#pragma once
// Content assets the game cannot run without, found broken (missing, malformed, or refused by the
// game's own checks). The game goes on drawing frames, so the player sees an error screen instead
// of a dead one, and a headless run ends with the exit code for broken content.
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

struct AssetFault {
  std::string asset;    // the asset's file under the assets folder, e.g. "boards/Grid.json"
  std::string problem;  // what is wrong with it
};

class AssetFaults {
 public:
  // Logs the fault as an error naming the asset and keeps it (once per asset) for the run.
  static void Report(std::string asset, std::string problem);
  static const std::vector<AssetFault>& All();
  static bool Any() { return !All().empty(); }
  // Raised after each new fault is kept.
  static inline Event<const AssetFault&> reported;

  // The file an asset name stands for: "LevelPools" -> "LevelPools.json".
  static std::string FileOf(const std::string& assetName) { return assetName + ".json"; }

  static void Reset_();
};

}  // namespace engine
