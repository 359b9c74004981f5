#pragma once
// Reads and checks level lists. The authored asset and the remote "levels_data" value go through
// the same record reader and the same rules; a list that breaks any rule is refused whole, with one
// error line per fault naming the record and the rule, and the caller keeps what it had.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/DifficultyDataSo.h"
#include "level/LevelData.h"

namespace Main::Scripts::Sort::Randomizer {

class LevelDataReader {
 public:
  // Every holder gets one entry of a level's first contents.
  static constexpr int HolderCount = 3;
  // No shelf holds more; node contents beyond it could never be placed.
  static constexpr std::int32_t MaxNodeItems = 64;

  // What a level's board offers: its largest shelf and the highest score a lock waits for (tutorial
  // locks, which open with the tutorial, left out).
  struct BoardLimits {
    std::int32_t largestShelf = 0;
    float highestLock = 0.0f;
    // The capacities of the shelves that are free and open when the level starts.
    std::vector<std::int32_t> openAtStart;
  };
  // The board that level number n (from 1) is played on; none when it is not known.
  using BoardOfLevel = std::function<std::optional<BoardLimits>(int levelNumber)>;

  // The faults of a list, empty when it may be used.
  static std::vector<std::string> Validate(const LevelDataList& list, const DifficultyDataSo& difficultyData);

  // The faults of a list against the boards its levels are played on, levels 1 to the list's length
  // (or to `lastLevel`, past the end, where the records cycle without their tutorials): first
  // contents or generated nodes that no shelf of the board can take, fewer open shelves at the start
  // than holders that can take the level's largest node (its first nodes might not all fit), and
  // locks at or above the level's goal, which could never open for play.
  static std::vector<std::string> ValidateBoards(const LevelDataList& list, const BoardOfLevel& boardOfLevel,
                                                 int lastLevel = 0);

  // Logs the faults under `source` and answers the list only when there are none.
  static std::optional<LevelDataList> Accept(LevelDataList list, const DifficultyDataSo& difficultyData,
                                             std::string_view source);
  static std::optional<LevelDataList> Read(const nlohmann::json& json, const DifficultyDataSo& difficultyData,
                                           std::string_view source);
  // Malformed text is a fault like any other.
  static std::optional<LevelDataList> Read(const std::string& text, const DifficultyDataSo& difficultyData,
                                           std::string_view source);

  // One easy level, for when the authored asset itself cannot be used.
  static LevelDataList BuiltInList();
};

}  // namespace Main::Scripts::Sort::Randomizer
