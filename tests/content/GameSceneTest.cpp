#include <gtest/gtest.h>

#include "board/Node.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "board/lab/Lab.h"
#include "content/scenes/GameScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {
namespace sort = Main::Scripts::Sort;

class GameSceneTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    content::RegisterGameScenes();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
};

TEST_F(GameSceneTest, ALevelBuildsItsBoardHoldersAndPresetNodes) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Cross"));
  RunFor(1.0f);
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Shelves().size(), 8u);
  // The shelves in the middle of the cross touch four others.
  int most = 0;
  for (auto& s : manager->Shelves()) most = std::max(most, static_cast<int>(s->NeighbourShelves().size()));
  EXPECT_EQ(most, 4);
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  ASSERT_NE(holders, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(holders->GetBookHolder(i), nullptr);
    EXPECT_FALSE(holders->GetBookHolder(i)->IsEmpty()) << "holder " << i;
  }
  int presetNodes = 0;
  for (auto& s : manager->Shelves()) presetNodes += s->IsEmpty() ? 0 : 1;
  EXPECT_EQ(presetNodes, 1);
}

}  // namespace
