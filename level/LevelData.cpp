/*
 * Supplies the shared level list and copies a level's curve and colour chance from the difficulty
 * table. Shared puts the asset through LevelDataReader::Accept and falls back to the built-in list
 * when loading or checking fails.
 */
#include "level/LevelData.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "level/LevelDataReader.h"

namespace Main::Scripts::Sort::Randomizer {

void LevelData::SetMode(const DifficultyDataSo& difficultyDataSo) {
  auto curve = difficultyDataSo.GetCurve(difficulty);
  // With no row, the curve and the chance both stay as they were.
  if (!curve) return;
  _curve = std::move(*curve);
  _differentColorChance = difficultyDataSo.GetRandomColorChance(difficulty);
}

namespace {
std::unique_ptr<LevelDataListSo> g_shared;
}

LevelDataListSo* LevelDataListSo::Shared() {
  if (g_shared) return g_shared.get();
  g_shared = std::make_unique<LevelDataListSo>();
  auto file = engine::Resources::Load<LevelDataListSoFile>("LevelDataList");
  // Has to be set before Accept, which looks up each record's difficulty in this table.
  g_shared->difficultyDataSo = DifficultyDataSo::Shared();
  std::optional<LevelDataList> checked;
  if (file) {
    checked = LevelDataReader::Accept(std::move(file->data), *g_shared->difficultyDataSo, "LevelDataList");
  }
  if (checked) {
    g_shared->data = std::move(*checked);
  } else {
    engine::Debug::LogError("LevelDataListSo: using the built-in level list");
    g_shared->data = LevelDataReader::BuiltInList();
  }
  return g_shared.get();
}

void LevelDataListSo::ResetStatics_() {
  g_shared.reset();
  DifficultyDataSo::ResetStatics_();
}

}  // namespace Main::Scripts::Sort::Randomizer
