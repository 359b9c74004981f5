// Level records: the rules a list must meet, the reader shared by the authored asset and the remote
// value, and the authored content itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/io/Json.h"
#include "level/LevelDataReader.h"
#include "support/LevelTestSupport.h"
#include "support/LogRecorder.h"

namespace {

using namespace testsupport;
using rnd::Difficulty;
using rnd::LevelDataList;
using rnd::LevelDataReader;
using sort::NodeItemType;

class LevelDataTest : public LevelTest {};

// One way to break a valid list. `spoil` edits the list or the difficulty table in place, and
// `fault` is the text expected after the refusal's prefix.
struct RuleCase {
  const char* name;
  std::function<void(LevelDataList&, rnd::DifficultyDataSo&)> spoil;
  const char* fault;  // empty: the list is accepted
};

TEST_F(LevelDataTest, EachRuleRefusesTheListAndNamesRecordAndRule) {
  // Rows spoil the second record, so the expected text tells the position in the list (1) from the
  // levelIndex (2). Faults of the list as a whole, such as an empty one or one of tutorials only,
  // name no record.
  const RuleCase cases[] = {
      {"valid", [](LevelDataList&, rnd::DifficultyDataSo&) {}, ""},
      {"min equals max", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].minItemCount = l.levels[1].maxItemCount = 3; }, ""},
      {"empty list", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels.clear(); }, "the level list is empty"},
      {"goal 0", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].goal = 0; },
       "level record 1 (levelIndex 2): goal must be greater than 0"},
      {"negative goal", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].goal = -5; },
       "level record 1 (levelIndex 2): goal must be greater than 0"},
      {"difficulty out of range", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].difficulty = static_cast<Difficulty>(7); },
       "level record 1 (levelIndex 2): difficulty 7 has no row"},
      {"table lacks the row", [](LevelDataList& l, rnd::DifficultyDataSo& t) {
         // The record has to ask for the very row that pop_back removes; otherwise the shortened
         // table would still serve it. The message gives the difficulty as its number, 2.
         l.levels[1].difficulty = Difficulty::Hard;
         t.data.pop_back();
       }, "level record 1 (levelIndex 2): difficulty 2 has no row"},
      {"min above max", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].minItemCount = 6; },
       "level record 1 (levelIndex 2): minItemCount 6 is above maxItemCount 5"},
      {"no creatable colours", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].creatableItemTypes.clear(); },
       "level record 1 (levelIndex 2): creatableItemTypes is empty"},
      {"two holder contents", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].stationaryData.pop_back(); },
       "level record 1 (levelIndex 2): stationaryData has 2 entries, fewer than the 3 holders"},
      {"unknown creatable colour", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].creatableItemTypes.push_back(static_cast<NodeItemType>(7)); },
       "level record 1 (levelIndex 2): creatableItemTypes holds the unknown colour value 7"},
      {"colourless creatable", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].creatableItemTypes.push_back(NodeItemType::None); },
       "level record 1 (levelIndex 2): creatableItemTypes holds the unknown colour value 0"},
      {"unknown holder colour", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].stationaryData[2].items.push_back(static_cast<NodeItemType>(-1)); },
       "level record 1 (levelIndex 2): stationaryData[2] holds the unknown colour value -1"},
      {"tutorials only", [](LevelDataList& l, rnd::DifficultyDataSo&) { for (auto& lv : l.levels) lv.isTutorial = true; },
       "every level record is a tutorial"},
      {"nodes always empty", [](LevelDataList& l, rnd::DifficultyDataSo&) {
         // The upper count is exclusive when it lies above the lower one: 0 and 1 can only give
         // nodes of 0 items. The next row keeps the maximum of 5, so its nodes would be empty only
         // sometimes, and the same rule refuses it.
         l.levels[1].minItemCount = 0;
         l.levels[1].maxItemCount = 1;
       }, "level record 1 (levelIndex 2): minItemCount 0 is below 1"},
      {"nodes sometimes empty", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].minItemCount = 0; },
       "level record 1 (levelIndex 2): minItemCount 0 is below 1"},
      {"first contents beyond any shelf", [](LevelDataList& l, rnd::DifficultyDataSo&) {
         // One item more than the bound of 64, which holds whatever board the record is played on.
         // The tighter bound of a particular board is checked by ValidateBoards.
         l.levels[1].stationaryData[0].items.assign(65, NodeItemType::Red);
       }, "level record 1 (levelIndex 2): stationaryData[0] has 65 items, more than any shelf holds"},
      {"generated nodes beyond any shelf", [](LevelDataList& l, rnd::DifficultyDataSo&) { l.levels[1].maxItemCount = 1000; },
       "level record 1 (levelIndex 2): maxItemCount 1000 allows nodes of more than 64 items"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDataList list;
    // List and table are rebuilt for each case because spoil changes them in place.
    list.levels = {ValidLevel(1), ValidLevel(2)};
    auto table = FullTable();
    c.spoil(list, table);
    // A recorder for each case, so a message from an earlier row cannot satisfy this one.
    LogRecorder log;
    // The last argument names the source of the list and reappears in quotes in the refusal, which
    // lets a reader of the log tell an authored list from a remote one.
    auto accepted = LevelDataReader::Accept(list, table, "test list");
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(accepted.has_value());
      // Acceptance must also be quiet: a list that is returned but logs an error fails here.
      EXPECT_EQ(log.Errors(), 0);
    } else {
      EXPECT_FALSE(accepted.has_value());
      EXPECT_TRUE(log.Contains(std::string("Level data \"test list\" refused: ") + c.fault)) << c.fault;
    }
  }
}

// Accept judges records on their own; ValidateBoards judges them against the limits of the boards
// they meet, which it asks for through a callback. It returns the faults as strings.
TEST_F(LevelDataTest, RecordsAreCheckedAgainstTheBoardsTheyArePlayedOn) {
  // The limits given here apply to both records of the list, although only the second is spoiled.
  struct Case {
    const char* name;
    int largestShelf;
    float highestLock;
    std::function<void(LevelDataList&)> spoil;
    const char* fault;  // empty: no fault
  };
  // The lock rule is strict and uses the goal unrounded: a lock at 23 or a goal of 24.5 passes, a
  // lock at 24 with goal 24 does not. In the last row, maxItemCount 6 means nodes of up to 5
  // items, too many for a largest shelf of 4. The untouched record has maximum 5, so its nodes
  // reach 4 items and still fit.
  const Case cases[] = {
      {"fits", 7, 0, [](LevelDataList&) {}, ""},
      // The score that opens a lock at the goal wins the level: that shelf never takes a node.
      {"a lock just below the goal opens", 7, 23, [](LevelDataList& l) { l.levels[1].goal = 24; }, ""},
      {"a lock at the goal", 7, 24, [](LevelDataList& l) { l.levels[1].goal = 24; },
       "level record 1 (levelIndex 2) on level 2's board: a shelf locked until score 24 is not below the goal 24"},
      {"a lock above the goal", 7, 25, [](LevelDataList& l) { l.levels[1].goal = 24; },
       "level record 1 (levelIndex 2) on level 2's board: a shelf locked until score 25 is not below the goal 24"},
      {"a fractional goal just above the lock", 7, 24, [](LevelDataList& l) { l.levels[1].goal = 24.5f; }, ""},
      {"first contents of 42 items", 7, 0, [](LevelDataList& l) { l.levels[1].stationaryData[1].items.assign(42, NodeItemType::Blue); },
       "level record 1 (levelIndex 2) on level 2's board: stationaryData[1] has 42 items, more than its largest shelf holds (7)"},
      {"generated nodes too big", 4, 0, [](LevelDataList& l) { l.levels[1].maxItemCount = 6; },
       "level record 1 (levelIndex 2) on level 2's board: maxItemCount 6 allows nodes of 5 items"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDataList list;
    list.levels = {ValidLevel(1), ValidLevel(2)};
    c.spoil(list);
    // The level number is ignored, so each level gets the same board.
    const auto faults = LevelDataReader::ValidateBoards(list, [&](int) {
      // Only the first two limits are given. openAtStart stays at its default, and no fault about
      // room at the start may come from that.
      return std::optional<LevelDataReader::BoardLimits>(LevelDataReader::BoardLimits{c.largestShelf, c.highestLock});
    });
    if (std::string(c.fault).empty()) {
      // The streamed message is evaluated only on failure, so front() is not called on an empty
      // vector.
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      // Exactly one fault is required, which also proves that the valid first record is not
      // blamed. ASSERT guards the index on the next line.
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
  }
  // Levels whose board is not known are not judged.
  LevelDataList list;
  list.levels = {ValidLevel(1)};
  // A goal of 1 would fail against a lock at 1 or higher, so an empty result shows that the record
  // was not judged at all.
  list.levels[0].goal = 1;
  EXPECT_TRUE(LevelDataReader::ValidateBoards(list, [](int) { return std::optional<LevelDataReader::BoardLimits>(); }).empty());
}

// Two more rules of a record on its boards: enough open shelves at the start for the first nodes,
// and, past the list's end where the records cycle without their tutorials, the boards each record
// then meets.
TEST_F(LevelDataTest, BoardsGiveRoomToStartAndLocksOpenPastTheListsEnd) {
  // Messages count records from 0, while the remarks beside the goals use levelIndex: "record 2"
  // there is "level record 1 (levelIndex 2)" in a fault.
  LevelDataList list;
  list.levels = {ValidLevel(1), ValidLevel(2), ValidLevel(3)};
  list.levels[0].isTutorial = true;
  // 21 lies just above level 2's lock at 20, so this record is sound within the list and fails
  // only when it comes round again on a board locked at 30. The goal of 40 below clears that lock
  // wherever its record is played.
  list.levels[1].goal = 21;  // levels 2, 3 then 4, 5, 6, ... alternate records 2 and 3
  list.levels[2].goal = 40;
  using Limits = LevelDataReader::BoardLimits;
  // Level n's board locks one shelf at 10 * n; the board of level 3 opens too few shelves.
  const auto board = [](int level) {
    // The lock stops rising at level 3: 10, 20, 30, then 30 for each later level. The last list
    // holds the capacities of the shelves open at the start.
    Limits l{7, 10.0f * static_cast<float>(std::min(level, 3)), {7, 7, 7, 7}};
    // With a maxItemCount of 5 a node can have 4 items, so the shelf of 3 does not count and two
    // usable shelves are left.
    if (level == 3) l.openAtStart = {7, 7, 3};
    return std::optional<Limits>(l);
  };
  // Without a third argument only the levels of the list itself are judged. The clash on level 5
  // must not show up yet, hence exactly one fault.
  auto faults = LevelDataReader::ValidateBoards(list, board);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("level record 2 (levelIndex 3) on level 3's board: only 2 shelves open at the start take a node "
                           "of 4 items"),
            std::string::npos)
      << faults[0];
  // Past the end: level 5 plays record 2 (goal 21) on a board locked at 30.
  faults = LevelDataReader::ValidateBoards(list, board, 6);
  // The longer run can report other kinds of fault as well, such as the missing room on level 3,
  // so the lock faults are picked out before they are counted.
  std::vector<std::string> pastTheEnd;
  for (const auto& f : faults)
    if (f.find("not below the goal") != std::string::npos) pastTheEnd.push_back(f);
  ASSERT_EQ(pastTheEnd.size(), 1u) << faults.size();
  EXPECT_NE(pastTheEnd[0].find("level record 1 (levelIndex 2) on level 5's board: a shelf locked until score 30 is "
                               "not below the goal 21"),
            std::string::npos)
      << pastTheEnd[0];
}

TEST_F(LevelDataTest, ReaderFillsMissingMembersWithNewRecordValues) {
  // Three holder entries are needed to pass the rules, but they may be empty: {} and an empty
  // "items" array are read alike. The unknown key is read past.
  const std::string text = R"({"levels": [{"creatableItemTypes": [1, 6], "stationaryData": [{"items": [2]}, {}, {"items": []}],
                                "minItemCount": 1, "maxItemCount": 3, "unknownKey": 5}]})";
  // Read also applies the list rules, which is why it takes the difficulty table; a value here
  // means that the record was both parsed and accepted.
  auto list = LevelDataReader::Read(text, FullTable(), "levels_data");
  ASSERT_TRUE(list.has_value());
  const auto& level = list->levels.at(0);
  EXPECT_EQ(level.difficulty, Difficulty::Easy);
  EXPECT_EQ(level.goal, 100.0f);
  EXPECT_EQ(level.minItemCount, 1);
  EXPECT_EQ(level.maxItemCount, 3);
  EXPECT_FALSE(level.isTutorial);
  // Colours are stored as numbers: 1 is Red and 6 is Orange.
  EXPECT_EQ(level.creatableItemTypes, (std::vector<NodeItemType>{NodeItemType::Red, NodeItemType::Orange}));
  ASSERT_EQ(level.stationaryData.size(), 3u);
  EXPECT_EQ(Letters(level.stationaryData[0]), "B");
  EXPECT_TRUE(level.stationaryData[1].items.empty());
  // Nothing from the difficulty table until SetMode.
  EXPECT_EQ(level.Curve(), nullptr);
  // The table handed to Read serves to check the record's difficulty and is not copied into it.
  // Code that needs the curve has to call SetMode first, or it gets a null pointer.
  EXPECT_EQ(level.DifferentColorChance(), 0.0f);
  // Without minItemCount a record takes its new-record value 0, and is refused for it.
  LogRecorder log;
  // Apart from the missing minItemCount this record is valid, so the refusal can only come from
  // the default.
  EXPECT_FALSE(LevelDataReader::Read(std::string(R"({"levels": [{"creatableItemTypes": [1], "maxItemCount": 3,
      "stationaryData": [{"items": [1]}, {"items": [1]}, {"items": [1]}]}]})"), FullTable(), "levels_data"));
  EXPECT_TRUE(log.Contains("minItemCount 0 is below 1"));
}

TEST_F(LevelDataTest, MalformedTextIsRefusedWithoutThrowing) {
  // "Malformed" covers more than broken JSON: a well-formed array, a member of the wrong type or a
  // colour given by name ends in the same refusal. A Read that let a parser exception escape would
  // fail this test.
  const char* texts[] = {
      "{\"levels\": [",                               // cut short
      "[1, 2]",                                       // not an object
      R"({"levels": "many"})",                        // list of the wrong type
      R"({"levels": [3]})",                           // record of the wrong type
      R"({"levels": [{"goal": "ten"}]})",             // member of the wrong type
      R"({"levels": [{"creatableItemTypes": ["Red"]}]})",  // colour by name
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    LogRecorder log;
    EXPECT_FALSE(LevelDataReader::Read(std::string(text), FullTable(), "levels_data").has_value());
    // The word after the prefix tells a text that could not be read from a list that was read and
    // then broke a rule.
    EXPECT_TRUE(log.Contains("Level data \"levels_data\" refused: malformed"));
  }
}

TEST_F(LevelDataTest, SetModeCopiesTheRowOfTheRecordsDifficultyAndKeepsValuesWithoutOne) {
  // The rows are out of difficulty order and Medium appears twice, so the lookup has to compare
  // difficulties and stop at the first match. The curves are constants, which makes the value
  // alone tell which row was copied.
  rnd::DifficultyDataSo table;
  table.data.push_back({Difficulty::Medium, engine::AnimationCurve::Constant(0, 1, 0.25f), 40.0f});
  table.data.push_back({Difficulty::Medium, engine::AnimationCurve::Constant(0, 1, 0.75f), 90.0f});  // not the first
  table.data.push_back({Difficulty::Easy, engine::AnimationCurve::Constant(0, 1, 0.5f), 10.0f});

  auto level = ValidLevel();
  level.difficulty = Difficulty::Medium;
  level.SetMode(table);
  ASSERT_NE(level.Curve(), nullptr);
  // The point 0.3 is arbitrary, since the curve is flat. 0.25 means the first Medium row; 0.75
  // would mean the second.
  EXPECT_FLOAT_EQ(level.Curve()->Evaluate(0.3f), 0.25f);
  EXPECT_EQ(level.DifferentColorChance(), 40.0f);

  LogRecorder log;
  // The table has no Hard row. SetMode then logs and leaves the record as it was, so a curve
  // copied earlier stays usable instead of becoming null.
  level.difficulty = Difficulty::Hard;
  level.SetMode(table);
  EXPECT_FLOAT_EQ(level.Curve()->Evaluate(0.3f), 0.25f);
  EXPECT_EQ(level.DifferentColorChance(), 40.0f);
  EXPECT_TRUE(log.Contains("no row for difficulty 2"));
}

TEST_F(LevelDataTest, AuthoredContentMeetsTheRulesAndRises) {
  // Created before Shared() so that it hears what loading the assets reports.
  LogRecorder log;
  auto* so = rnd::LevelDataListSo::Shared();
  EXPECT_EQ(log.Errors(), 0);
  // The table is dereferenced below, so a missing one has to end the test here.
  ASSERT_NE(so->difficultyDataSo, nullptr);
  const auto& levels = so->data.levels;
  ASSERT_GE(levels.size(), 20u);
  EXPECT_TRUE(LevelDataReader::Validate(so->data, *so->difficultyDataSo).empty());
  EXPECT_TRUE(levels.front().isTutorial);
  for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_FALSE(levels[i].isTutorial) << i;
  // The authored start rises step by step; the generated levels after it follow a measured curve
  // with breathers instead (checked against the generator's report in the playtest tests).
  std::size_t authored = 1;
  // Counts the levels before the first whose scene name contains "GameScene_Level". Index i
  // belongs to level i + 1: if level 11 were the first such scene, the loop would stop at 10 and
  // leave indexes 0 to 9 as the authored start.
  while (authored < levels.size() && content::SceneForLevel(static_cast<int>(authored) + 1).find("GameScene_Level") == std::string::npos)
    ++authored;
  // Keeps the next loop from passing without having compared anything much.
  EXPECT_GE(authored, 5u);
  for (std::size_t i = 1; i < authored; ++i) {
    SCOPED_TRACE(i);
    // Goals must rise strictly; colours and item counts may stay level from one record to the
    // next.
    EXPECT_GT(levels[i].goal, levels[i - 1].goal);
    EXPECT_GE(levels[i].creatableItemTypes.size(), levels[i - 1].creatableItemTypes.size());
    EXPECT_GE(levels[i].maxItemCount, levels[i - 1].maxItemCount);
    EXPECT_GE(levels[i].minItemCount, levels[i - 1].minItemCount);
  }
  // Later levels bring more colours than the first (on average over the last twenty: a breather
  // may bring few).
  double lastColours = 0;
  // Bounded by the list's size because the loop subtracts it from an unsigned number, which would
  // wrap round below zero.
  const std::size_t last = std::min<std::size_t>(20, levels.size());
  for (std::size_t i = levels.size() - last; i < levels.size(); ++i) lastColours += static_cast<double>(levels[i].creatableItemTypes.size());
  // The average has to be strictly above the first level's count, so a single low record among the
  // last ones does not fail the test.
  EXPECT_GT(lastColours / static_cast<double>(last), static_cast<double>(levels.front().creatableItemTypes.size()));
  // Each difficulty has its own curve, and each stays below 1 on [0, 1) so no rank is skipped.
  for (auto d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
    const auto* row = so->difficultyDataSo->FindRow(d);
    ASSERT_NE(row, nullptr);
    // Samples 0, 0.01, ... 0.99. The end point 1 is left out on purpose, since the curve may reach
    // 1 there.
    for (int s = 0; s < 100; ++s) EXPECT_LT(row->curve.Evaluate(s / 100.0f), 1.0f);
  }
  EXPECT_NE(so->difficultyDataSo->FindRow(Difficulty::Easy)->curve, so->difficultyDataSo->FindRow(Difficulty::Hard)->curve);
}

TEST_F(LevelDataTest, BadAuthoredAssetFallsBackToTheBuiltInList) {
  TempDir assets;
  // The path must be set before Shared() loads anything, and the temporary folder has to outlive
  // that load.
  engine::Application::SetAssetsPath(assets.path());
  // The table is valid, so only the list should fall back. Both streams are temporaries, closed at
  // the end of their statements, so the files are complete before they are read.
  std::ofstream(assets.path() + "/DifficultyData.json") << engine::ToJson(FullTable());
  // The authored asset wraps the list in "data", while text passed to Read starts at "levels". The
  // record has no levelIndex and is reported with 0.
  std::ofstream(assets.path() + "/LevelDataList.json") << R"({"data": {"levels": [{"goal": 0}]}})";
  LogRecorder log;
  auto* so = rnd::LevelDataListSo::Shared();
  EXPECT_TRUE(log.Contains("Level data \"LevelDataList\" refused: level record 0 (levelIndex 0): goal must be greater than 0"));
  EXPECT_TRUE(log.Contains("using the built-in level list"));
  // The built-in list has a single record, and it must pass the same rules as an authored one,
  // because the game plays it in this case.
  ASSERT_EQ(so->data.levels.size(), 1u);
  EXPECT_TRUE(LevelDataReader::Validate(so->data, *so->difficultyDataSo).empty());
}

TEST_F(LevelDataTest, MissingAssetsFallBackToBuiltInListAndTable) {
  // The folder stays empty, so neither file is found and each of the two fallbacks has to report
  // itself.
  TempDir assets;
  engine::Application::SetAssetsPath(assets.path());
  LogRecorder log;
  auto* so = rnd::LevelDataListSo::Shared();
  EXPECT_TRUE(log.Contains("using the built-in difficulty table"));
  EXPECT_TRUE(log.Contains("using the built-in level list"));
  // Here the built-in list is checked against the built-in table, so the two must agree: the table
  // needs a row for each difficulty the list uses.
  EXPECT_TRUE(LevelDataReader::Validate(so->data, *so->difficultyDataSo).empty());
}

}  // namespace
