#pragma once
// Level records: what one level of the main board asks for, and the ordered list of all levels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

#include "board/NodeItemData.h"
#include "board/NodeItemType.h"
#include "engine/render/AnimationCurve.h"
#include "level/DifficultyDataSo.h"

namespace Main::Scripts::Sort::Randomizer {

class LevelData {
 public:
  Difficulty difficulty = Difficulty::Easy;

 private:
  // Copied from the difficulty table by SetMode; neither authored nor read from remote records.
  float _differentColorChance = 0.0f;
  std::optional<engine::AnimationCurve> _curve;

 public:
  std::vector<NodeItemData> stationaryData;
  std::vector<NodeItemType> creatableItemTypes;
  std::int32_t minItemCount = 0;
  std::int32_t maxItemCount = 0;  // exclusive
  float goal = 100.0f;
  std::int32_t levelIndex = 0;
  bool isTutorial = false;

  float DifferentColorChance() const { return _differentColorChance; }
  // None until SetMode has found the record's row.
  const engine::AnimationCurve* Curve() const { return _curve ? &*_curve : nullptr; }

  void SetMode(const DifficultyDataSo& difficultyDataSo);
};

ENGINE_JSON_RECORD(LevelData, difficulty, stationaryData, creatableItemTypes,
                                                minItemCount, maxItemCount, goal, levelIndex, isTutorial)

struct LevelDataList {
  std::vector<LevelData> levels;
};

ENGINE_JSON_RECORD(LevelDataList, levels)

// The level list's settings asset. One instance per asset lives for the whole process, so what is
// done to its list (tutorials dropped, the remote list taken) lasts until the app quits; it is never
// written back.
class LevelDataListSo {
 public:
  DifficultyDataSo* difficultyDataSo = nullptr;
  LevelDataList data;
  // The tutorial records taken out of `data.levels` once the player went past its end, each with the
  // place it had, so that a level chosen again within the whole list is its own record again.
  std::vector<std::pair<std::size_t, LevelData>> removedTutorials;

  // The authored asset "LevelDataList" with the difficulty table it names, loaded and checked on
  // first use. Records that break the level rules are refused as a whole (each fault logged) and a
  // minimal built-in list stands in, so a level can always be built.
  static LevelDataListSo* Shared();
  static void ResetStatics_();
};

// How the asset file is written: the difficulty table by asset name, and the list.
struct LevelDataListSoFile {
  std::string difficultyDataSo = "DifficultyData";
  LevelDataList data;
};

ENGINE_JSON_RECORD(LevelDataListSoFile, difficultyDataSo, data)

}  // namespace Main::Scripts::Sort::Randomizer
