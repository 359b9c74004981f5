#pragma once
// The hex board scenes: one per mask in content/assets/hexmasks, named "HexScene_<mask>". A scene is
// the generated grid, a tray of three fresh nodes below it, the search, the play step, two-tap
// input and a small panel (score of the played paths, a way back to the level select, the next board).
#include <optional>
#include <string>
#include <vector>

#include "hexsort/GridHandler.h"

namespace content {

// The masks, in the order the level select offers them; the first is the default board.
const std::vector<std::string>& HexMaskNames();
std::string HexSceneName(const std::string& mask);

// A mask as authored: {"name": ..., "rows": ["..###..", ...]}, drawn top row first, '#' a cell and
// '.' a hole.
struct HexMaskAsset {
  std::string name;
  std::vector<std::string> rows;
};
// The mask of an asset, or the rule it breaks (rows of one length, only '#' and '.', at least two
// columns, at least one cell).
std::optional<Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller::HexagonalGridMask> ParseHexMask(
    const HexMaskAsset& asset, std::string& error);
// hexmasks/<name>; a missing or refused mask logs why and answers the full 3 x 3 board.
Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller::HexagonalGridMask LoadHexMask(const std::string& name);

// Without the tray the scene has no node until someone makes one (tests set up boards that way).
// The panel's NEXT button opens the scene of `nextMask` (the first mask when empty).
void BuildHexScene(const Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller::HexagonalGridMask& mask,
                   bool withTray = true, const std::string& nextMask = "");
void RegisterHexScenes();

inline constexpr const char* kHexBoardRoot = "HexBoard";
inline constexpr const char* kHexTrayName = "HexTray";
inline constexpr const char* kHexScoreText = "HexScore";

}  // namespace content
