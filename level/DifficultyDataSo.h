#pragma once
// The difficulty table: per difficulty, the curve that picks board colours by rank and the chance
// of bringing a colour that is not on the board yet.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

#include "engine/render/AnimationCurve.h"

namespace Main::Scripts::Sort::Randomizer {

enum class Difficulty : std::int32_t {
  Easy = 0,
  Medium = 1,
  Hard = 2,
};

struct DifficultyAnimationCurve {
  Difficulty difficulty = Difficulty::Easy;
  engine::AnimationCurve curve;
  float differentColorChance = 0.0f;  // percent, 0 to 100
};

ENGINE_JSON_RECORD(DifficultyAnimationCurve, difficulty, curve, differentColorChance)

class DifficultyDataSo {
 public:
  std::vector<DifficultyAnimationCurve> data;

  // The first row of that difficulty, or none (a data error the level validator rules out).
  const DifficultyAnimationCurve* FindRow(Difficulty difficulty) const;
  // Answer the first matching row's field; with no row, an empty curve and 0 (logged as an error).
  std::optional<engine::AnimationCurve> GetCurve(Difficulty difficulty) const;
  float GetRandomColorChance(Difficulty difficulty) const;

  // The authored table ("DifficultyData"), loaded once and shared for the life of the process.
  static DifficultyDataSo* Shared();
  static void ResetStatics_();
};

ENGINE_JSON_RECORD(DifficultyDataSo, data)

}  // namespace Main::Scripts::Sort::Randomizer
