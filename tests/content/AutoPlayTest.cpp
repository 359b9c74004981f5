#include <gtest/gtest.h>

#include <sstream>

#include "content/scenes/AutoPlayer.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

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

TEST(SceneForLevelTest, LevelsAfterTheTutorialCycleTheGameBoards) {
  const char* expected[] = {"GameScene_Tutorial", "GameScene_Grid", "GameScene_Cross", "GameScene_Ladder",
                            "GameScene_Wide",     "GameScene_Grid"};
  for (int level = 1; level <= 6; ++level) EXPECT_EQ(content::SceneForLevel(level), expected[level - 1]) << level;
}

}  // namespace
