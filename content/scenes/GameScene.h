#pragma once
// Game scenes: one per board layout the scene settings name, named "GameScene_<board>", each building the whole
// level from its layout and the current level record.
#include <string>
#include <vector>

#include "content/scenes/BoardLayout.h"

namespace content {

// The boards that have game scenes: the five the game was built with, then every other board the
// scene settings name ("GameScene_<board>") whose layout file is there, each once.
std::vector<std::string> BoardNames();
std::string GameSceneName(const std::string& board);

// Builds a level in the current scene: camera, pools, registry, search and animation, shelves,
// holders and node supply, input, goal bar, score flight and the UI manager.
void BuildGameScene(const BoardLayout& layout);

// Registers "GameScene_<board>" for every authored board (a board that does not load builds an
// empty scene and logs why).
void RegisterGameScenes();

// The three holders' world positions of a built scene are where the layout puts them; the camera
// stands where the layout says. Names of the objects a player (or a test) looks for:
inline constexpr const char* kBoardRoot = "Board";
inline constexpr const char* kShelfManagerName = "ShelfManager";
inline constexpr const char* kHoldersName = "BookHolders";

}  // namespace content
