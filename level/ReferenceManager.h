#pragma once
#include <optional>
#include <string>

#include "common/Singleton.h"
#include "level/LevelData.h"

namespace Main::Scripts::Sort {

// Picks the current level's record, drops the tutorials once the player is past the list's end, and
// takes the remote level list when allowed.
class ReferenceManager : public Singleton<ReferenceManager> {
 public:
  bool isRemote = false;
  // Authored; when left unset the shared authored asset is used.
  Randomizer::LevelDataListSo* leveData = nullptr;

  static constexpr const char* RemoteLevelsKey = "levels_data";

  void Awake() override;

  // The record itself, not a copy; none only when the list is empty (logged).
  Randomizer::LevelData* GetCurrentLevelData();
  // The same for a given list (the scene's builder asks before the manager wakes). Asking again
  // for the same level changes nothing more.
  static Randomizer::LevelData* CurrentLevelDataOf(Randomizer::LevelDataListSo& so);
  void GetLevelRemote();
  // The same replacement for start-up code that runs before any game scene has a manager; answers
  // whether the list was replaced.
  static bool ApplyRemoteLevelList(Randomizer::LevelDataListSo& so, bool isRemote);

  // The current level number from the prefs store, at least 1.
  static int CurrentLevelNumber();
  // The text of a remote configuration key: the first entry with exactly that key.
  static std::optional<std::string> RemoteValue(const std::string& key);

 private:
  static void CleanListFromTutorials(Randomizer::LevelDataListSo& so);
  Randomizer::LevelDataListSo* Data();
};

}  // namespace Main::Scripts::Sort
