/*
 * Looks up the curve and the colour chance for a difficulty in a table of rows, and offers one
 * shared table that is loaded on first use. A difficulty without a row is logged and answered with
 * no curve or a chance of 0, so callers of GetCurve must handle an empty optional.
 */
#include "level/DifficultyDataSo.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace Main::Scripts::Sort::Randomizer {

namespace {
std::unique_ptr<DifficultyDataSo> g_shared;

std::string RowMissing(Difficulty difficulty) {
  return "DifficultyDataSo: no row for difficulty " + std::to_string(static_cast<int>(difficulty));
}
}  // namespace

const DifficultyAnimationCurve* DifficultyDataSo::FindRow(Difficulty difficulty) const {
  // If a difficulty has two rows, the first one counts.
  for (const auto& row : data)
    if (row.difficulty == difficulty) return &row;
  return nullptr;
}

std::optional<engine::AnimationCurve> DifficultyDataSo::GetCurve(Difficulty difficulty) const {
  if (const auto* row = FindRow(difficulty)) return row->curve;
  engine::Debug::LogError(RowMissing(difficulty));
  return std::nullopt;
}

float DifficultyDataSo::GetRandomColorChance(Difficulty difficulty) const {
  if (const auto* row = FindRow(difficulty)) return row->differentColorChance;
  engine::Debug::LogError(RowMissing(difficulty));
  return 0.0f;
}

DifficultyDataSo* DifficultyDataSo::Shared() {
  // The built-in rows also fill g_shared, so a failed load is not tried again until ResetStatics_
  // has run.
  if (!g_shared) {
    g_shared = std::make_unique<DifficultyDataSo>();
    if (auto loaded = engine::Resources::Load<DifficultyDataSo>("DifficultyData")) {
      *g_shared = std::move(*loaded);
    } else {
      // The loader has logged why; a plain table keeps generation going.
      engine::Debug::LogError("DifficultyDataSo: using the built-in difficulty table");
      for (auto d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard})
        g_shared->data.push_back({d, engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.99f), 20.0f});
    }
  }
  return g_shared.get();
}

// This destroys the table, so pointers obtained from Shared must not be used afterwards.
void DifficultyDataSo::ResetStatics_() { g_shared.reset(); }

}  // namespace Main::Scripts::Sort::Randomizer
