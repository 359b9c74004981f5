/*
 * Loads the level scene named Cross in a headless engine and checks it from outside: first the
 * board it builds, then how it treats the pointer while the settings panel is open. Each test
 * loads the scene, lets it run for a second and only then looks up its objects through scene
 * queries and singletons. The fixture registers the scenes before a test, then clears them and
 * resets the board statics after it, so neither carries over to the next one.
 */
#include <gtest/gtest.h>

#include "board/Node.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "board/InputHandler.h"
#include "board/NodeStatus.h"
#include "board/lab/Lab.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "shell/SettingsUI.h"
#include "shell/UIManager.h"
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
  // Counts the shelves that hold a node already; this level starts with exactly one.
  for (auto& s : manager->Shelves()) presetNodes += s->IsEmpty() ? 0 : 1;
  EXPECT_EQ(presetNodes, 1);
}

TEST_F(GameSceneTest, ANodeDraggedUnderTheOpenSettingsPanelStaysInItsHolder) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Cross"));
  RunFor(1.0f);
  auto* ui = Quarn::Loft::UI::UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(ui->SettingsUI(), nullptr);
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  sort::Node* node = sort::BookHolder::BookHolderHandler::Instance()->GetBookHolder(0)->GetNode();
  ASSERT_NE(node, nullptr);
  // Takes the first shelf that would accept the node, so a drop that fails under the panel cannot
  // be put down to an unsuitable target.
  sort::Shelf::Shelf* target = nullptr;
  for (auto& s : manager->Shelves())
    if (!target && s->CanNodePlace(node)) target = s.Get();
  ASSERT_NE(target, nullptr);
  // Positions are read when the lambda runs, so the second call starts from wherever the node is
  // by then.
  auto drag = [&] {
    engine::Camera* cam = engine::Camera::main();
    glm::vec3 onPlane = target->transform()->position();
    // Aims at height 0 below the shelf's position, so the drag ends on the board plane.
    onPlane.y = 0.0f;
    engine::ScriptedPointer pointer;
    pointer.PressAt(cam->WorldToScreenPoint(node->transform()->position() + glm::vec3(0.5f, 0.3f, 0.0f)))
        .DragTo(cam->WorldToScreenPoint(onPlane), 18)
        .Wait(2)
        .Release()
        .Wait(2);
    pointer.Play();
  };
  ui->SettingsUI()->HandleSettingsButtonClick();
  drag();
  EXPECT_TRUE(target->IsEmpty()) << "the board takes no input under the panel";
  // Stationary rules out a node left half carried, which an empty target shelf alone would not
  // show.
  EXPECT_EQ(node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Stationary);
  ui->SettingsUI()->HandleCloseButtonClick();
  drag();
  EXPECT_EQ(target->ShelfNode(), node) << "the same drag places the node once the panel is closed";
}

}  // namespace
