#pragma once
// The hex board scenes: one per mask in content/assets/hexmasks, named "HexScene_<mask>". A scene is
// the generated grid, a tray of three fresh nodes below it, the search, the play step, two-tap
// input, a small panel (score of the played paths, a way back to the level select, the next board)
// and the card that ends the game once the board is full.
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
// The panel's NEXT button opens the scene of `nextMask` (the first mask when empty). `board` names
// the board for its best score and for PLAY AGAIN (empty: an unnamed board, "Custom", whose PLAY
// AGAIN reloads the active scene).
void BuildHexScene(const Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller::HexagonalGridMask& mask,
                   bool withTray = true, const std::string& nextMask = "", const std::string& board = "");
void RegisterHexScenes();

// The best score on a board, kept in the prefs store under kHexBestScorePrefix + board; 0 when none
// is stored or the stored value is no score (logged).
int HexBestScore(const std::string& board);
// Stores `score` as the board's best when it beats the best (read once).
struct HexScoreRecord {
  int previous = 0;  // the best before this game
  int best = 0;      // the best after it
  bool IsNewBest() const { return best > previous; }
};
HexScoreRecord RecordHexScore(const std::string& board, int score);

inline constexpr const char* kHexBestScorePrefix = "HexBestScore_";
inline constexpr const char* kHexBoardRoot = "HexBoard";
inline constexpr const char* kHexTrayName = "HexTray";
inline constexpr const char* kHexCanvas = "HexCanvas";
inline constexpr const char* kHexScoreText = "HexScore";
// The card at the game's end (every cell taken and the board at rest) and what it holds.
inline constexpr const char* kHexEndCard = "HexEndCard";
inline constexpr const char* kHexEndScoreText = "HexEndScore";
inline constexpr const char* kHexEndBestText = "HexEndBest";
inline constexpr const char* kHexPlayAgainButton = "HexPlayAgainButton";
inline constexpr const char* kHexEndBackButton = "HexEndLevelsButton";
inline constexpr const char* kHexEndNextButton = "HexEndNextButton";

}  // namespace content
