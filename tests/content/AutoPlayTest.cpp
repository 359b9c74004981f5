#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/scenes/AutoPlayer.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"
#include "content/scenes/GameScene.h"
#include "engine/core/SceneQuery.h"
#include "level/GoalBar.h"
#include "level/NodeCreatorManager.h"
#include "level/ScoreAnimationHandler.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "support/BoardBuilder.h"
#include "support/BookLedger.h"
#include "support/Headless.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "shell/GameManager.h"
#include "playtest/GameStatics.h"
#include "playtest/Recording.h"

namespace {

class AutoPlayTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
  std::string Play(int levels, unsigned seed, std::vector<content::LevelResult>* results = nullptr) {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    engine::PlayerPrefs::DeleteAll();
    content::AutoPlayOptions o;
    o.levels = levels;
    o.seed = seed;
    o.boardText = true;
    std::ostringstream out;
    auto r = content::AutoPlay(o, out);
    if (results) *results = r;
    return out.str();
  }
};

TEST_F(AutoPlayTest, TheBotPlaysLevelsThroughThePointerAndTheSameSeedGivesTheSameGame) {
  std::vector<content::LevelResult> results;
  std::string first = Play(2, 1, &results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].board, "GameScene_Tutorial");
  EXPECT_EQ(results[1].board, "GameScene_Grid");
  for (const auto& r : results) {
    EXPECT_GT(r.placements, 0) << r.level;
    EXPECT_TRUE(r.won || r.reason == "no fit") << r.level << " " << r.reason;
    if (r.won) {
      EXPECT_GT(r.score, 0);
    }
  }
  EXPECT_TRUE(results[0].won) << first;  // the tutorial level is there to be won
  EXPECT_EQ(Play(2, 1), first);
  EXPECT_NE(first.find("placement 1:"), std::string::npos);
}

// Each bot plays the same level the same way for a seed, and the three play it differently.
TEST_F(AutoPlayTest, EachBotRepeatsItsGameForASeedAndTheBotsPlayDifferently) {
  auto play = [&](const std::string& bot, unsigned seed) {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    engine::PlayerPrefs::DeleteAll();
    content::AutoPlayOptions o;
    o.bot = bot;
    o.firstLevel = 3;
    o.seed = seed;
    o.boardText = true;
    std::ostringstream out;
    const auto r = content::AutoPlay(o, out);
    EXPECT_EQ(r.size(), 1u) << bot;
    if (!r.empty()) {
      EXPECT_GT(r[0].placements, 0) << bot;
    }
    return out.str();
  };
  std::map<std::string, std::string> games;
  for (const std::string& bot : content::BotNames()) {
    SCOPED_TRACE(bot);
    games[bot] = play(bot, 4);
    EXPECT_EQ(play(bot, 4), games[bot]);
    EXPECT_NE(games[bot].find("by the " + bot + " bot"), std::string::npos) << games[bot];
  }
  EXPECT_NE(games["random"], games["greedy"]);
  // The planner's copy of the board replays the auto-sort as the game plays it: nearly every
  // settled board after its placements is the one it foresaw.
  {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    engine::PlayerPrefs::DeleteAll();
    content::AutoPlayOptions o;
    o.bot = "planner";
    o.firstLevel = 6;
    o.levels = 2;
    o.seed = 2;
    std::ostringstream out;
    int placements = 0, foreseen = 0;
    for (const auto& r : content::AutoPlay(o, out)) placements += r.placements, foreseen += r.foreseen;
    EXPECT_GT(placements, 20) << out.str();
    EXPECT_GE(foreseen * 10, placements * 8) << foreseen << " of " << placements << " foreseen";
  }
  EXPECT_NE(games["planner"], games["greedy"]);
  // The random bot's own draws follow the seed.
  EXPECT_NE(play("random", 5), play("random", 6));
  std::ostringstream none;
  content::AutoPlayOptions unknown;
  unknown.bot = "oracle";
  EXPECT_TRUE(content::AutoPlay(unknown, none).empty());
  EXPECT_NE(none.str().find("no bot named"), std::string::npos);
}

TEST(SceneForLevelTest, LevelsAfterTheTutorialCycleTheGameBoards) {
  // The authored boards, then one generated board per level; past the end the game scenes cycle.
  const std::pair<int, const char*> expected[] = {
      {1, "GameScene_Tutorial"}, {2, "GameScene_Grid"},      {3, "GameScene_Cross"},    {4, "GameScene_Ladder"},
      {5, "GameScene_Wide"},     {6, "GameScene_Level006"},  {120, "GameScene_Level120"}, {121, "GameScene_Grid"},
      {122, "GameScene_Cross"},  {125, "GameScene_Level006"}};
  for (const auto& [level, scene] : expected) EXPECT_EQ(content::SceneForLevel(level), scene) << level;
}

}  // namespace

namespace {
namespace sort = Main::Scripts::Sort;

// One level after another through the pointer, watching what the game does meanwhile.
TEST_F(AutoPlayTest, AWholeLevelRefillsClearsFliesUnlocksAndWins) {
  int refills = 0, flightsOff = 0, flightsLanded = 0, maxLocked = 0;
  float lastReport = 0;
  std::vector<int> lockedAfterPlacement;
  engine::Subscriptions subs;
  subs.Add(sort::ScoreAnimationHandler::UpdateScore, [&](float) { ++flightsOff; });
  subs.Add(sort::ScoreAnimationHandler::Fill, [&](float) { ++flightsLanded; });
  subs.Add(sort::Goal::GoalBar::GoalUpdate, [&](float score) { lastReport = score; });
  auto locked = [] {
    int n = 0;
    if (auto* m = engine::FindObjectOfType<sort::Shelf::ShelfManager>())
      for (auto& s : m->Shelves()) n += (s && s->isLocked) ? 1 : 0;
    return n;
  };
  // The same game as before the first level had its tutorial (the tutorial has tests of its own).
  PlayerPrefKeys::SetIsTutorialFinished(true);
  content::AutoPlayOptions o;
  o.levels = 3;
  o.seed = 1;
  // The shelves of the level being played, counted again at the moment it is won.
  int playing = 0;
  std::map<int, int> lockedAtWin;
  subs.Add(Quarn::Loft::SceneManagement::LevelManager::LevelComplete, [&] { lockedAtWin[playing] = locked(); });
  o.onLevelLoaded = [&](int level) {
    playing = level;
    if (auto* supply = sort::NodeCreatorManager::Instance())
      subs.Add(supply->BeforeCreation, [&](bool isRandom) { refills += isRandom ? 1 : 0; });
  };
  o.onPlacement = [&](int level, int) {
    if (level == 2) {
      lockedAfterPlacement.push_back(locked());
      maxLocked = std::max(maxLocked, lockedAfterPlacement.back());
    }
  };
  std::ostringstream out;
  auto results = content::AutoPlay(o, out);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_GE(refills, 1) << "the holders refill after their third node is taken";
  EXPECT_GT(flightsOff, 0);
  EXPECT_EQ(flightsLanded, flightsOff) << "every flight lands on the goal bar";
  EXPECT_GT(lastReport, 0.0f);
  bool won = false;
  for (const auto& r : results) won = won || r.won;
  EXPECT_TRUE(won) << out.str();
  // Level two's board starts with three shelves locked at score 15; the won level opened them.
  ASSERT_FALSE(lockedAfterPlacement.empty());
  EXPECT_EQ(maxLocked, 3);
  ASSERT_TRUE(results[1].won) << out.str();
  EXPECT_GE(results[1].score, 15);
  ASSERT_EQ(lockedAtWin.count(2), 1u);
  EXPECT_EQ(lockedAtWin[2], 0);
}

// Two small shelves far apart: the first two nodes fit, nothing can clear, and the third waits with
// nowhere to go once the board rests.
TEST_F(AutoPlayTest, ALevelIsLostWhenNoWaitingNodeFits) {
  content::BoardLayout tiny = *content::LoadBoardLayout("Grid");
  tiny.name = "Tiny";
  tiny.shelves.resize(2);
  for (auto& s : tiny.shelves) s.capacity = 3, s.isLocked = false, s.isWithNode = false, s.itemData.clear();
  tiny.shelves[0].position = {-2.9f, 0.0f, 0.0f};
  tiny.shelves[1].position = {2.9f, 0.0f, 3.8f};  // no trigger reaches the other shelf
  content::AutoPlayOptions o;
  o.levels = 2;  // level 2's first contents: three nodes of two or three items in three colours
  o.seed = 1;
  o.sceneForLevel = [&](int) {
    engine::SceneManager::RegisterScene("GameScene_Tiny", [tiny] { content::BuildGameScene(tiny); });
    return std::string("GameScene_Tiny");
  };
  std::ostringstream out;
  auto results = content::AutoPlay(o, out);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[1].won);
  EXPECT_EQ(results[1].reason, "no fit") << out.str();
  EXPECT_EQ(results[1].placements, 2);
}

}  // namespace

namespace {

// The books' ledger over whole levels played through the pointer, with refills, clears, flights,
// unlocks and the loss rule: checked at every frame.
TEST_F(AutoPlayTest, EveryBookPlacedIsOnTheBoardOrClearedAtEveryFrameOfWholeLevels) {
  for (unsigned seed : {3u, 7u}) {
    SCOPED_TRACE(seed);
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    engine::PlayerPrefs::DeleteAll();
    std::unique_ptr<testsupport::BookLedger> ledger;
    std::vector<std::string> broken;
    int placed = 0, cleared = 0, frames = 0;
    content::AutoPlayOptions o;
    o.levels = 6;
    o.seed = seed;
    o.onLevelLoaded = [&](int) {
      if (ledger) placed += ledger->placed, cleared += ledger->cleared;
      ledger = std::make_unique<testsupport::BookLedger>();
    };
    o.onFrame = [&] {
      ++frames;
      if (broken.empty() && ledger) broken = ledger->Check();
    };
    std::ostringstream out;
    const auto results = content::AutoPlay(o, out);
    placed += ledger->placed, cleared += ledger->cleared;
    ASSERT_TRUE(broken.empty()) << broken.front() << "\n" << out.str();
    ASSERT_EQ(results.size(), 6u);
    EXPECT_GT(frames, 1000);
    EXPECT_GT(placed, 100);
    EXPECT_GT(cleared, 50);
  }
}


// The autoplay's launch: the splash's start-up hands over to the stored level, and only then does
// the bot load its own; the handed-over load must not land on top of the bot's first level and
// take its nodes away in the middle of a drag.
TEST(AutoPlayAfterStartupTest, TheFirstLevelIsPlayedOnceTheSplashHasHandedOver) {
  engine::Debug::echoToStderr = false;
  engine::Engine::Reset();
  tools::ResetGameStatics();
  testsupport::TempDir dir;
  engine::Application::SetPersistentDataPath(dir.path());
  tools::RegisterScenes();
  ASSERT_TRUE(content::ui::RunStartup(30.0f));
  auto* game = Quarn::Loft::SceneManagement::GameManager::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->IsLoadingScene());
  content::AutoPlayOptions o;
  o.levels = 1;
  o.seed = 1;
  o.maxLevelSeconds = 120;
  std::ostringstream out;
  const auto results = content::AutoPlay(o, out);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_GT(results[0].placements, 0) << out.str();
  EXPECT_TRUE(results[0].won) << out.str();
  engine::Engine::Reset();
  tools::ResetGameStatics();
  engine::SceneManager::ClearRegisteredScenes();
}

}  // namespace
