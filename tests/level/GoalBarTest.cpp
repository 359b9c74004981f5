// Goal and score: a clear counts at once, its sprite lands duration + 0.25 s later, and only then
// do the bar, its text, the progress event and the win follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Node.h"
#include "level/GoalBar.h"
#include "level/LevelAssets.h"
#include "level/ScoreAnimation.h"
#include "support/LevelSceneSupport.h"
#include "support/LogRecorder.h"

namespace {

using namespace testsupport;
using lvl::Goal::GoalBar;
using sort::NodeItemType;

class GoalBarTest : public LevelTest {
 protected:
  void UseGoal(float goal) {
    auto level = ValidLevel(1);
    level.goal = goal;
    so.difficultyDataSo = &table;
    so.data.levels = {level};
  }
  static void Clear(float count, NodeItemType type = NodeItemType::Red) {
    lvl::Node::DestroyAction.Raise({0.0f, 0.0f, 0.0f}, type, count);
  }
  // One flight: 1 s of travel and 0.25 s of shrinking, with a frame to spare.
  static void Land() { RunFor(1.25f + 0.05f); }

  rnd::DifficultyDataSo table = FullTable();
  rnd::LevelDataListSo so;
};

TEST_F(GoalBarTest, EachLandingStepsTheBarAndTheSixthOfSixWins) {
  UseGoal(30.0f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  EXPECT_EQ(scene.text->text, "0/30");
  std::vector<float> updates;
  GoalBar::GoalUpdate.Add([&](float v) { updates.push_back(v); });
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    Clear(5.0f);
    EXPECT_FLOAT_EQ(GoalBar::CurrentGoal, 5.0f * static_cast<float>(i));  // counted at once
    EXPECT_EQ(scene.text->text, std::to_string(5 * (i - 1)) + "/30");       // shown on landing
    EXPECT_EQ(updates.size(), static_cast<std::size_t>(i - 1));
    Land();
    EXPECT_EQ(scene.text->text, std::to_string(5 * i) + "/30");
    ASSERT_EQ(updates.size(), static_cast<std::size_t>(i));
    EXPECT_FLOAT_EQ(updates.back(), 5.0f * static_cast<float>(i));
    EXPECT_EQ(scene.ui->HasWon(), i == 6);
  }
  EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 1.0f);
}

TEST_F(GoalBarTest, LandingPastTheGoalIsClampedAndWins) {
  UseGoal(30.0f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  GoalBar::CurrentGoal = 28.0f;
  std::vector<float> updates;
  GoalBar::GoalUpdate.Add([&](float v) { updates.push_back(v); });
  Clear(5.0f);
  EXPECT_FLOAT_EQ(GoalBar::CurrentGoal, 33.0f);  // above the goal while in flight
  EXPECT_FALSE(scene.ui->HasWon());
  Land();
  EXPECT_FLOAT_EQ(GoalBar::CurrentGoal, 30.0f);
  EXPECT_EQ(updates, (std::vector<float>{30.0f}));
  EXPECT_EQ(scene.text->text, "30/30");
  EXPECT_TRUE(scene.ui->HasWon());
  // The win jumps the bar to full at once.
  EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 1.0f);
  // A later landing in the same level wins nothing new and keeps the bar full.
  Clear(5.0f);
  Land();
  EXPECT_EQ(scene.text->text, "30/30");
  EXPECT_EQ(updates.size(), 2u);
}

TEST_F(GoalBarTest, TwoClearsInQuickSuccessionBothFly) {
  UseGoal(30.0f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  std::vector<std::string> texts;
  GoalBar::GoalUpdate.Add([&](float) { texts.push_back(scene.text->text); });
  Clear(5.0f, NodeItemType::Red);
  RunFor(0.1f);
  Clear(10.0f, NodeItemType::Blue);
  EXPECT_FLOAT_EQ(GoalBar::CurrentGoal, 15.0f);
  int flying = 0;
  for (auto* s : scene.scores->transform()->parent()->gameObject()->GetComponentsInChildren<lvl::ScoreAnimation>()) {
    (void)s;
    ++flying;
  }
  EXPECT_EQ(flying, 2);
  Land();
  // Both landed; the progress event saw the score clamped each time (text follows after it).
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(scene.text->text, "15/30");
  RunFor(0.3f);
  EXPECT_NEAR(scene.fill->fillAmount(), 0.5f, 1e-4f);
}

TEST_F(GoalBarTest, MarkerFollowsTheFillBeforeEachScore) {
  UseGoal(20.0f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  Clear(5.0f);
  EXPECT_FLOAT_EQ(scene.marker->anchoredPosition().x, -100.0f);  // fill 0
  Land();
  RunFor(0.3f);  // the fill tween of the landing
  Clear(5.0f);
  EXPECT_NEAR(scene.marker->anchoredPosition().x, -50.0f, 1e-3f);  // fill 0.25 mapped to [-100, 100]
  EXPECT_FLOAT_EQ(scene.marker->anchoredPosition().y, 7.0f);
}

TEST_F(GoalBarTest, GoalTextShowsIntegerParts) {
  UseGoal(12.5f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  EXPECT_EQ(scene.text->text, "0/12");
  Clear(2.75f);
  Land();
  EXPECT_EQ(scene.text->text, "2/12");
}

TEST_F(GoalBarTest, ClearLandsAtOnceWhenItsSpriteCannotBeMade) {
  UseGoal(10.0f);
  LevelScene scene(&so, false, true);
  RunFrames(1);
  LogRecorder log;
  Clear(10.0f, static_cast<NodeItemType>(9));  // no pool "NoneSprite"
  EXPECT_TRUE(log.Contains("lands at once"));
  EXPECT_EQ(scene.text->text, "10/10");
  EXPECT_TRUE(scene.ui->HasWon());
}

TEST_F(GoalBarTest, ParticleColoursComeFromTheAuthoredTableAndWhiteOtherwise) {
  const auto* colors = lvl::LevelAssets::ParticleColors();
  const NodeItemType named[] = {NodeItemType::Red, NodeItemType::Blue, NodeItemType::Green,
                                NodeItemType::Yellow, NodeItemType::Purple, NodeItemType::Orange};
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i + 1; j < 6; ++j) EXPECT_NE(colors->GetColor(named[i]), colors->GetColor(named[j]));
  EXPECT_EQ(colors->GetColor(NodeItemType::Red), colors->red);
  EXPECT_EQ(colors->GetColor(NodeItemType::None), engine::Colors::white);
  EXPECT_EQ(colors->GetColor(static_cast<NodeItemType>(7)), engine::Colors::white);
}

TEST_F(GoalBarTest, PoolsAssetNamesEveryTagOfTheSupplyAndTheSprites) {
  LogRecorder log;
  const auto pools = lvl::LevelAssets::ScriptPools();
  EXPECT_EQ(log.Errors(), 0);
  std::vector<std::string> tags;
  for (const auto& p : pools) {
    tags.push_back(p.tag);
    EXPECT_GT(p.hardCap, 0);
  }
  for (const char* tag : {"Node", "NodeSlot", "RedItem", "OrangeItem", "RedSprite", "BlueSprite", "GreenSprite",
                          "YellowSprite", "PurpleSprite", "OrangeSprite"})
    EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
  lvl::LevelPoolsFile bad;
  bad.scriptPools.push_back({"X", "X", "Shelf", 1, 1, false});
  EXPECT_TRUE(lvl::LevelAssets::ToScriptPools(bad).empty());
  EXPECT_TRUE(log.Contains("unknown component \"Shelf\""));
  // Sizes without a bound (two million objects made at start) are refused and kept to the bound.
  lvl::LevelPoolsFile huge;
  huge.scriptPools.push_back({"Node", "Node", "Node", 2000000, 2000000, true});
  huge.scriptPools.push_back({"NodeSlot", "NodeSlot", "NodeSlot", -3, 0, true});
  const auto bounded = lvl::LevelAssets::ToScriptPools(huge);
  ASSERT_EQ(bounded.size(), 2u);
  EXPECT_EQ(bounded[0].softCap, lvl::LevelAssets::MaxPoolSize);
  EXPECT_EQ(bounded[0].hardCap, lvl::LevelAssets::MaxPoolSize);
  EXPECT_EQ(bounded[1].softCap, 0);
  EXPECT_EQ(bounded[1].hardCap, 1);
  EXPECT_TRUE(log.Contains("LevelPools: pool \"Node\" refused: softCap 2000000 and hardCap 2000000 must lie within 0 to 4096"));
  EXPECT_TRUE(log.Contains("LevelPools: pool \"NodeSlot\" refused: softCap -3"));
}

// The item pools' warm stock goes to the colours the level plays: the same number of books made at
// the start, spread over fewer pools, each within its bound; the others start cold.
TEST_F(GoalBarTest, ItemPoolsWarmTheLevelsOwnColoursWithTheSameStock) {
  using T = NodeItemType;
  struct Case {
    std::vector<T> creatable, holders, onBoard;
    std::vector<int> want;  // Red, Blue, Green, Yellow, Purple, Orange
  };
  const std::vector<Case> cases = {
      {{T::Red, T::Blue, T::Green}, {T::Red}, {}, {24, 24, 24, 0, 0, 0}},
      {{T::Red, T::Blue, T::Green}, {}, {T::Yellow}, {18, 18, 18, 18, 0, 0}},
      {{T::Blue, T::Purple, T::Orange, T::Yellow, T::Red}, {T::Green}, {}, {12, 12, 12, 12, 12, 12}},
      {{T::Orange}, {}, {}, {0, 0, 0, 0, 0, 40}},  // the pool's bound
      {{}, {}, {}, {12, 12, 12, 12, 12, 12}},      // a record with no colours: as authored
  };
  const char* tags[] = {"RedItem", "BlueItem", "GreenItem", "YellowItem", "PurpleItem", "OrangeItem"};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    auto pools = lvl::LevelAssets::ScriptPools();
    for (auto& p : pools)
      if (p.tag == "OrangeItem") p.hardCap = 40;
    lvl::Randomizer::LevelData level;
    level.creatableItemTypes = cases[k].creatable;
    level.stationaryData.push_back({cases[k].holders});
    lvl::LevelAssets::WarmItemPoolsFor(pools, &level, cases[k].onBoard);
    for (std::size_t i = 0; i < 6; ++i) {
      auto it = std::find_if(pools.begin(), pools.end(), [&](const auto& p) { return p.tag == tags[i]; });
      ASSERT_NE(it, pools.end());
      EXPECT_EQ(it->softCap, cases[k].want[i]) << "case " << k << ", " << tags[i];
    }
  }
  auto pools = lvl::LevelAssets::ScriptPools();
  const auto before = pools;
  lvl::LevelAssets::WarmItemPoolsFor(pools, nullptr, {T::Red});
  for (std::size_t i = 0; i < pools.size(); ++i) EXPECT_EQ(pools[i].softCap, before[i].softCap) << pools[i].tag;
}

}  // namespace
