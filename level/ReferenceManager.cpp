#include "level/ReferenceManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "shell/PlayerPrefKeys.h"
#include "level/LevelDataReader.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/RemoteConfigs.h"

namespace Main::Scripts::Sort {

using Randomizer::LevelData;
using Randomizer::LevelDataListSo;

void ReferenceManager::Awake() { Data(); }

LevelDataListSo* ReferenceManager::Data() {
  // Looked up on demand, so the other methods do not depend on Awake having run.
  if (!leveData) leveData = LevelDataListSo::Shared();
  return leveData;
}

int ReferenceManager::CurrentLevelNumber() {
  const int level = PlayerPrefKeys::CurrentLevel();
  if (level < 1) {
    // A damaged store must not index before the list.
    engine::Debug::LogWarning("ReferenceManager: stored CurrentLevel " + std::to_string(level) +
                              " is below 1; level 1 is used");
    return 1;
  }
  return level;
}

LevelData* ReferenceManager::GetCurrentLevelData() { return CurrentLevelDataOf(*Data()); }

LevelData* ReferenceManager::CurrentLevelDataOf(LevelDataListSo& so) {
  CleanListFromTutorials(so);
  auto& levels = so.data.levels;
  if (levels.empty()) {
    engine::Debug::LogError("ReferenceManager: the level list is empty");
    return nullptr;
  }
  const auto n = static_cast<long long>(levels.size());
  const auto index = static_cast<std::size_t>((static_cast<long long>(CurrentLevelNumber()) - 1) % n);
  return &levels[index];
}

void ReferenceManager::CleanListFromTutorials(LevelDataListSo& list) {
  auto* so = &list;
  auto& levels = so->data.levels;
  const auto level = static_cast<std::size_t>(CurrentLevelNumber());
  // Back at a level within the whole list (the level select lets a player past the end choose one):
  // the tutorials return to their places, or level n would be played on record n + 1.
  if (!so->removedTutorials.empty() && level <= levels.size() + so->removedTutorials.size()) {
    for (auto& [at, record] : so->removedTutorials)
      levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(std::min(at, levels.size())), std::move(record));
    so->removedTutorials.clear();
  }
  if (level <= levels.size()) return;
  const bool anyPlain = std::any_of(levels.begin(), levels.end(), [](const LevelData& l) { return !l.isTutorial; });
  // A list of tutorials only (refused when read) would be emptied; keep it rather than have nothing.
  if (!anyPlain) return;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].isTutorial) so->removedTutorials.emplace_back(i, levels[i]);
  std::erase_if(levels, [](const LevelData& l) { return l.isTutorial; });
}

std::optional<std::string> ReferenceManager::RemoteValue(const std::string& key) {
  // TODO(remote config): the SDK's typed JSON look-up takes this over once it exists.
  const auto& list = OrvoSDK::RemoteConfigs::remoteConfigData;
  if (!list) return std::nullopt;
  for (const auto& entry : *list)
    if (entry.key == key) return entry.value;
  return std::nullopt;
}

void ReferenceManager::GetLevelRemote() { ApplyRemoteLevelList(*Data(), isRemote); }

bool ReferenceManager::ApplyRemoteLevelList(Randomizer::LevelDataListSo& so, bool isRemote) {
  if (!isRemote) return false;
  auto text = RemoteValue(RemoteLevelsKey);
  if (!text) return false;
  OrvoLogger::Log(*text);
  const auto& table = so.difficultyDataSo ? *so.difficultyDataSo : *Randomizer::DifficultyDataSo::Shared();
  auto list = Randomizer::LevelDataReader::Read(*text, table, RemoteLevelsKey);
  if (!list) {
    engine::Debug::LogError("ReferenceManager: the remote level list was refused; the authored list stays");
    return false;
  }
  so.data = std::move(*list);
  so.removedTutorials.clear();  // they belonged to the list just replaced
  return true;
}

}  // namespace Main::Scripts::Sort
