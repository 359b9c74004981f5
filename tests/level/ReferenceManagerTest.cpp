// Picking the current record, dropping tutorials past the end, and the remote level list.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "level/ReferenceManager.h"
#include "support/LevelTestSupport.h"
#include "support/LogRecorder.h"

namespace {

using namespace testsupport;
using Main::Scripts::Sort::ReferenceManager;

// Runs ReferenceManager against a level list built in code and held by the fixture. Make fills the
// list and hands its address to a new manager, so the tests can check both the record
// GetCurrentLevelData returns and what the manager has done to the list itself. The level number
// reaches the manager through PlayerPrefs and the remote list through the static RemoteConfigs
// data, so a test sets these before calling GetCurrentLevelData or GetLevelRemote.
class ReferenceManagerTest : public LevelTest {
 protected:
  // A list of `count` records with levelIndex 1 … count, the first `tutorials` of them tutorials.
  ReferenceManager* Make(int count, int tutorials, bool isRemote = false) {
    so.difficultyDataSo = &table;
    // Lets one test call Make repeatedly, since each call refills the same shared list.
    so.data.levels.clear();
    for (int i = 1; i <= count; ++i) {
      auto level = ValidLevel(i);
      level.isTutorial = i <= tutorials;
      so.data.levels.push_back(level);
    }
    return engine::GameObject::Create("ReferenceManager")->AddComponentWith<ReferenceManager>([&](ReferenceManager& m) {
      m.leveData = &so;
      m.isRemote = isRemote;
    });
  }
  static void SetLevel(int level) { engine::PlayerPrefs::SetInt("CurrentLevel", level); }
  static void SetRemote(std::vector<std::pair<std::string, std::string>> entries) {
    std::vector<OrvoSDK::DataModels::RemoteConfigData> list;
    for (auto& [k, v] : entries) list.push_back({k, v});
    // Keeps the order of the entries and allows duplicate keys, which the "first entry wins" case
    // relies on.
    OrvoSDK::RemoteConfigs::remoteConfigData = list;
  }

  // Fixture members, because the list keeps the address of the table and the manager keeps the
  // address of the list for the whole test body.
  rnd::DifficultyDataSo table = FullTable();
  rnd::LevelDataListSo so;
};

TEST_F(ReferenceManagerTest, LevelNumberPicksRecordCyclingOverTheList) {
  auto* manager = Make(10, 0);
  struct Case {
    int stored;  // 0: nothing stored
    int levelIndex;
  };
  // The stored level counts from 1, so 25 gives index 24 mod 10 = 4, the record with levelIndex 5.
  // A missing key and a negative number both give the first record.
  const Case cases[] = {{0, 1}, {1, 1}, {10, 10}, {11, 1}, {25, 5}, {-3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.stored == 0)
      engine::PlayerPrefs::DeleteKey("CurrentLevel");
    else
      SetLevel(c.stored);
    auto* level = manager->GetCurrentLevelData();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelIndex, c.levelIndex);
  }
  // The record itself, so what is done to it lasts.
  SetLevel(3);
  EXPECT_EQ(manager->GetCurrentLevelData(), &so.data.levels[2]);
}

TEST_F(ReferenceManagerTest, TutorialsAreDroppedOncePastTheEnd) {
  auto* manager = Make(10, 2);
  SetLevel(10);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 10);
  // Level 10 is still within the ten records, so nothing has been dropped yet.
  EXPECT_EQ(so.data.levels.size(), 10u);

  // Dropping records 1 and 2 leaves levelIndex 3 to 10 at indexes 0 to 7, so index 2 holds
  // levelIndex 5.
  SetLevel(11);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 5);  // index 10 mod 8 = 2 of the shortened list
  EXPECT_EQ(so.data.levels.size(), 8u);
  SetLevel(12);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 6);
  SetLevel(30);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 8);  // 29 mod 8 = 5 of the shortened list
  EXPECT_EQ(so.data.levels.size(), 8u);

  // A level within the whole list chosen again (the level select, a new run with --level): each
  // level is its own record again, the tutorials in their places, and they leave again past the end.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Level 10 exceeds the eight remaining records but not the full ten, so the full count decides
    // whether tutorials come back.
    for (int level : {1, 2, 3, 10}) {
      SetLevel(level);
      const auto* record = manager->GetCurrentLevelData();
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->levelIndex, level);
      EXPECT_EQ(record->isTutorial, level <= 2);
    }
    EXPECT_EQ(so.data.levels.size(), 10u);
    // Checks the order too: restored tutorials must return to the front, not the end.
    for (std::size_t i = 0; i < so.data.levels.size(); ++i) EXPECT_EQ(so.data.levels[i].levelIndex, static_cast<int>(i) + 1);
    SetLevel(11);
    EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 5);
    EXPECT_EQ(so.data.levels.size(), 8u);
  }
}

TEST_F(ReferenceManagerTest, ARemoteListTakenAfterTheTutorialsLeftDoesNotGetThemBack) {
  auto* manager = Make(10, 2, true);
  SetLevel(11);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 5);
  rnd::LevelDataList remote;
  remote.levels = {ValidLevel(101), ValidLevel(102), ValidLevel(103)};
  SetRemote({{"levels_data", engine::ToJson(remote)}});
  manager->GetLevelRemote();
  // Level 1 would normally bring the dropped tutorials back; here they belong to the replaced
  // list, so the three remote records must stay alone.
  SetLevel(1);
  EXPECT_EQ(manager->GetCurrentLevelData()->levelIndex, 101);
  EXPECT_EQ(so.data.levels.size(), 3u);
}

TEST_F(ReferenceManagerTest, EmptyListAnswersNoneWithAnError) {
  auto* manager = Make(0, 0);
  LogRecorder log;
  EXPECT_EQ(manager->GetCurrentLevelData(), nullptr);
  EXPECT_TRUE(log.Contains("the level list is empty"));
}

TEST_F(ReferenceManagerTest, RemoteListReplacesTheAuthoredOneOnlyWhenAllowedPresentAndSound) {
  rnd::LevelDataList remote;
  remote.levels = {ValidLevel(101), ValidLevel(102), ValidLevel(103)};
  const std::string good = engine::ToJson(remote);

  struct Case {
    const char* name;
    bool isRemote;
    std::vector<std::pair<std::string, std::string>> entries;
    bool configLoaded;
    int expectFirst;
    const char* log;
  };
  // An expectFirst of 1 means the authored five records stay, and 101 means the three remote ones
  // replaced them. An empty log text means that no error at all may be logged, so a missing
  // configuration or key is not an error. In "first entry wins" the broken first value is refused
  // and the good second one is not tried.
  const Case cases[] = {
      {"taken", true, {{"levels_data", good}}, true, 101, ""},
      {"not allowed", false, {{"levels_data", good}}, true, 1, ""},
      {"no configuration", true, {}, false, 1, ""},
      {"key absent", true, {{"time_interval", "45"}}, true, 1, ""},
      {"key differs in case", true, {{"Levels_Data", good}}, true, 1, ""},
      {"first entry wins", true, {{"levels_data", "{"}, {"levels_data", good}}, true, 1, "malformed JSON"},
      {"malformed", true, {{"levels_data", "{\"levels\": [{\"goal\": }]}"}}, true, 1, "malformed JSON"},
      {"empty list", true, {{"levels_data", "{\"levels\": []}"}}, true, 1, "the level list is empty"},
      {"goal 0", true, {{"levels_data", R"({"levels": [{"goal": 0, "creatableItemTypes": [1],
          "stationaryData": [{}, {}, {}]}]})"}}, true, 1, "level record 0 (levelIndex 0): goal must be greater than 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The remote data is static, so without this the "no configuration" case would still see the
    // entries of the case before it.
    OrvoSDK::RemoteConfigs::Reset_();
    auto* manager = Make(5, 1, c.isRemote);
    if (c.configLoaded) SetRemote(c.entries);
    LogRecorder log;
    manager->GetLevelRemote();
    EXPECT_EQ(so.data.levels.front().levelIndex, c.expectFirst);
    EXPECT_EQ(so.data.levels.size(), c.expectFirst == 1 ? 5u : 3u);
    if (std::string(c.log).empty()) {
      EXPECT_EQ(log.Errors(), 0);
    } else {
      EXPECT_TRUE(log.Contains(std::string("Level data \"levels_data\" refused: ") + c.log));
      EXPECT_TRUE(log.Contains("the authored list stays"));
    }
    // Taking a remote list swaps the records only; the difficulty table stays attached.
    EXPECT_EQ(so.difficultyDataSo, &table);
    engine::Destroy(manager->gameObject());
  }
}

}  // namespace
