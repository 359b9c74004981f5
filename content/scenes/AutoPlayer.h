#pragma once
// The headless player: plays levels with a bot, through the same pointer a person would use. Three
// bots of rising strength: `random` drops each waiting node on a free shelf that takes it, drawn
// from its own generator seeded by the run's seed; `greedy` takes the free shelf whose neighbours
// share the most colours with the node; `planner` weighs every waiting node on every free shelf on
// a copy of the board after its auto-sort (BotPlanner) and plays the best.
#include <functional>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

#include "level/LevelDataReader.h"

namespace Main::Scripts::Sort {
class Node;
namespace Shelf {
class Shelf;
}
}  // namespace Main::Scripts::Sort

namespace content {

// The bots' names, weakest first; the default is "greedy".
const std::vector<std::string>& BotNames();
bool IsBotName(const std::string& name);

struct AutoPlayOptions {
  std::string bot = "greedy";
  int levels = 1;
  int firstLevel = 1;  // the bot plays levels firstLevel to firstLevel + levels - 1
  unsigned seed = 1;
  bool boardText = false;       // print the board after every settled placement
  float maxLevelSeconds = 900;  // game time after which a level counts as lost
  // Plays the game as launched (splash, then the stored level) and moves on through the result
  // screen's buttons, touching nothing but the pointer, so that the session can be recorded.
  bool throughGame = false;
  // The scene a level plays in (SceneForLevel when unset).
  std::function<std::string(int level)> sceneForLevel;
  // Called once a level's scene is built, and after each settled placement (for observers).
  std::function<void(int level)> onLevelLoaded;
  std::function<void(int level, int placement)> onPlacement;
  // Called after every frame the bot runs (for checks that must hold at every frame).
  std::function<void()> onFrame;
};

struct LevelResult {
  int level = 0;
  int record = 0;  // the level record it played, from 0 (its levelIndex - 1; levels cycle over the list)
  std::string board;
  bool won = false;
  std::string reason;  // why a lost level ended: "no fit" (the loss rule) or "time"
  int score = 0;
  int placements = 0;
  double seconds = 0;
  // The planner's placements after which the settled board was the one its copy had foreseen.
  int foreseen = 0;
};

// Plays `levels` levels from `firstLevel` once each, in order, writing one line per level and a summary.
std::vector<LevelResult> AutoPlay(const AutoPlayOptions& options, std::ostream& out);

// Drags a resting node onto a shelf with the pointer, as a person would; true when the shelf took it.
// `eachFrame` runs after every frame of the drag.
bool DragNodeOntoShelf(Main::Scripts::Sort::Node* node, Main::Scripts::Sort::Shelf::Shelf* shelf,
                       const std::function<void()>& eachFrame = {});

// The scene of a level number as the game chooses it from its scene settings: the tutorial board
// for level 1, then the game boards in turn.
std::string SceneForLevel(int level);

// The largest shelf and the highest score lock of the board level number `level` is played on;
// none when its layout cannot be read. For checking level records against their boards.
std::optional<Main::Scripts::Sort::Randomizer::LevelDataReader::BoardLimits> BoardLimitsOfLevel(int level);

}  // namespace content
