/*
 * Checks the authored boards and the rules they must keep. The first tests load layouts by name
 * and pass them to ValidateBoardLayout, whose answer is the text of the broken rule. The last one
 * goes on to the level records: it pairs them with the boards they are played on, through
 * BoardLimitsOfLevel, and lets ValidateBoards look for faults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>

#include "content/scenes/AutoPlayer.h"
#include "content/scenes/BoardLayout.h"
#include "level/LevelData.h"
#include "level/LevelDataReader.h"
#include "shell/GameSettings.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

class BoardLayoutTest : public testsupport::HeadlessTest {};

TEST_F(BoardLayoutTest, EveryAuthoredBoardLoadsAndTheyDifferInShape) {
  std::set<std::size_t> shelfCounts;
  for (const char* name : {"Tutorial", "Grid", "Cross", "Ladder", "Wide"}) {
    auto layout = content::LoadBoardLayout(name);
    ASSERT_TRUE(layout) << name;
    EXPECT_EQ(layout->name, name);
    EXPECT_EQ(content::ValidateBoardLayout(*layout), "");
    shelfCounts.insert(layout->shelves.size());
  }
  // With five boards, four distinct counts allow one pair to share a shelf count and no more.
  EXPECT_GE(shelfCounts.size(), 4u);
  EXPECT_TRUE(content::LoadBoardLayout("Tutorial")->tutorial);
}

TEST_F(BoardLayoutTest, BrokenLayoutsAreRefusedNamingTheRule) {
  auto good = *content::LoadBoardLayout("Grid");
  struct Case {
    const char* rule;
    std::function<void(content::BoardLayout&)> breakIt;
  };
  const Case cases[] = {
      {"no shelves", [](auto& l) { l.shelves.clear(); }},
      {"capacity outside", [](auto& l) { l.shelves[0].capacity = 0; }},
      {"larger than its capacity", [](auto& l) { l.shelves[0].itemData.assign(9, 1); }},
      {"colour outside", [](auto& l) { l.shelves[0].itemData = {7}; }},
      {"without items", [](auto& l) { l.shelves[0].isWithNode = true, l.shelves[0].itemData.clear(); }},
      {"three holders", [](auto& l) { l.holders.pop_back(); }},
      {"trigger box", [](auto& l) { l.shelves[0].triggers = {{{0, 0}, {1, 1, 1}}}; }},
  };
  // A fresh copy of the good layout is broken for each case, so faults never add up and the
  // reported rule has to come from that one change.
  for (const auto& c : cases) {
    auto layout = good;
    c.breakIt(layout);
    std::string rule = content::ValidateBoardLayout(layout);
    EXPECT_NE(rule.find(c.rule), std::string::npos) << c.rule << " -> " << rule;
  }
}

TEST_F(BoardLayoutTest, AMissingBoardIsAnErrorNotACrash) {
  // The recorder has to exist before the load, or the error would be logged with nobody listening.
  testsupport::LogRecorder log;
  EXPECT_FALSE(content::LoadBoardLayout("NoSuchBoard"));
  EXPECT_TRUE(log.Contains("boards/NoSuchBoard"));
}

}  // namespace

namespace {

TEST(LevelBoardsTest, EveryAuthoredRecordFitsTheBoardItIsPlayedOnAndItsLocksCanOpen) {
  auto* so = Main::Scripts::Sort::Randomizer::LevelDataListSo::Shared();
  ASSERT_NE(so, nullptr);
  int known = 0;
  for (int level = 1; level <= static_cast<int>(so->data.levels.size()); ++level) known += content::BoardLimitsOfLevel(level) ? 1 : 0;
  EXPECT_EQ(known, static_cast<int>(so->data.levels.size())) << "every level's board layout can be read";
  // Past the list's end the records cycle without their tutorials and the scenes cycle on their own:
  // one whole cycle of the pairs they make is checked too.
  auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings();
  ASSERT_TRUE(settings);
  int plain = 0;
  for (const auto& level : so->data.levels) plain += level.isTutorial ? 0 : 1;
  // The two lists wrap at different lengths, so their pairs repeat after the least common
  // multiple: 4 plain records and 6 scenes would give 12 levels.
  const int cycle = std::lcm(plain, static_cast<int>(settings->gameSceneList.size()));
  const auto faults = Main::Scripts::Sort::Randomizer::LevelDataReader::ValidateBoards(
      so->data, content::BoardLimitsOfLevel, static_cast<int>(so->data.levels.size()) + cycle);
  // The message is evaluated just when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

}  // namespace
