/*
 * Drives the hex board with simulated taps and checks what the input handler, the tray and the
 * cells hold afterwards. A tap starts as a world position, is projected to the screen by the main
 * camera and played through the engine, so picking and seating run as in a game. The input
 * handler's type and selected node carry the state from one tap to the next: GetNode waits for a
 * pick, ReleaseNode for a place to put the held node. A second fixture moves between the level
 * select and the boards by raising button clicks directly, with no pointer.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "hexsort/InputHandler.h"
#include "hexsort/NodeTray.h"
#include "HexFixture.h"

namespace hextest {
namespace {

namespace hex = Main::Scripts::CairnSortAlgorithm;
using Input = hex::Scripts::Input::InputHandler;

class HexInputTest : public HexTest {
 protected:
  void SetUp() override {
    HexTest::SetUp();
    Build({"###", "###", "###"}, true);
    // The tests read the waiting nodes and their items at once, so the tray needs these frames to
    // deal first.
    engine::Engine::RunFrames(2);
    input = engine::FindObjectOfType<Input>();
    tray = engine::FindObjectOfType<hex::Scripts::Node::Controller::NodeTray>();
    // A fatal failure here makes GoogleTest skip the test body, so the tests use both pointers
    // unchecked.
    ASSERT_NE(input, nullptr);
    ASSERT_NE(tray, nullptr);
  }
  // Play runs the tap to its end before returning, so a caller can check the outcome on the next
  // line.
  void TapWorld(const glm::vec3& p) {
    engine::ScriptedPointer pointer;
    pointer.TapAt(engine::Camera::main()->WorldToScreenPoint(p));
    pointer.Play();
  }
  // Aims 0.15 above the node's origin, at its stack of items; a cell is tapped at its own origin.
  void TapNode(HexNode* n) { TapWorld(n->transform()->position() + glm::vec3(0.0f, 0.15f, 0.0f)); }
  void TapCell(int x, int y) { TapWorld(Cell(x, y)->transform()->position()); }
  Input* input = nullptr;
  hex::Scripts::Node::Controller::NodeTray* tray = nullptr;
};

TEST_F(HexInputTest, TwoTapsPickAWaitingNodeAndSeatItAndTheTrayDealsANewOne) {
  EXPECT_EQ(input->GetInputType(), Input::InputType::GetNode);
  HexNode* node = tray->Waiting(1);
  ASSERT_NE(node, nullptr);
  TapNode(node);
  EXPECT_EQ(input->GetInputType(), Input::InputType::ReleaseNode);
  EXPECT_EQ(input->SelectedNode(), node);
  EXPECT_EQ(node->animationHandler->modelHolder->localScale(), glm::vec3(1.25f));
  TapCell(1, 1);
  EXPECT_EQ(input->GetInputType(), Input::InputType::GetNode);
  EXPECT_EQ(Cell(1, 1)->CellNode(), node);
  EXPECT_EQ(input->SelectedNode(), nullptr);
  // The place just emptied is filled again by a different node, which makes four: three dealt at
  // the start and one for the seating.
  ASSERT_NE(tray->Waiting(1), nullptr);
  EXPECT_NE(tray->Waiting(1), node);
  EXPECT_EQ(tray->NodesMade(), 4);
}

TEST_F(HexInputTest, ATapOnASeatedNodeDoesNothing) {
  HexNode* node = tray->Waiting(0);
  TapNode(node);
  TapCell(0, 1);
  // Were the node still waiting, the next tap would pick it up and the test would prove nothing.
  ASSERT_TRUE(node->IsOnBoard());
  TapNode(node);
  EXPECT_EQ(input->GetInputType(), Input::InputType::GetNode);
  EXPECT_EQ(input->SelectedNode(), nullptr);
}

TEST_F(HexInputTest, WhileANodeIsHeldMissesChangeNothing) {
  HexNode* held = tray->Waiting(0);
  TapNode(held);
  TapWorld({40.0f, 0.0f, 40.0f});  // nothing there
  EXPECT_EQ(input->GetInputType(), Input::InputType::ReleaseNode);
  EXPECT_EQ(input->SelectedNode(), held);
  EXPECT_EQ(held->animationHandler->modelHolder->localScale(), glm::vec3(1.25f));
}

// Putting the held node back (a tap on it or on the tray), or taking another instead, costs nothing: the tray deals no node, the
// nodes keep their items and places, and each can be picked up and seated afterwards.
TEST_F(HexInputTest, TheHeldNodeIsPutBackByATapOnItAndSwappedByATapOnAnother) {
  // Joins the slots' colour names in slot order, so equal strings mean the same colours in the
  // same order.
  auto colours = [](HexNode* n) {
    std::string s;
    for (const auto& slot : n->data->nodeSlotData->slots) s += hex::Scripts::Item::Data::ItemTypeName(slot->itemData) + " ";
    return s;
  };
  HexNode* first = tray->Waiting(0);
  HexNode* second = tray->Waiting(2);
  const std::string firstColours = colours(first), secondColours = colours(second);
  const glm::vec3 firstPlace = first->transform()->position();
  struct Step {
    const char* what;
    HexNode* tap;  // null: the tray beside the nodes, their home
    HexNode* heldAfter;
  };
  // The steps share one game and each starts from what the one before left. "swap back" taps the
  // first node while the second is held, so the first ends up held; tapping it once more then puts
  // it back.
  const Step steps[] = {
      {"pick the first", first, first},       {"put it back", first, nullptr},  {"pick it again", first, first},
      {"swap to the second", second, second}, {"swap back", first, first},      {"put the first back", first, nullptr},
      {"the tray alone", nullptr, nullptr},   {"pick the second", second, second}, {"home on the tray", nullptr, nullptr},
  };
  for (const Step& step : steps) {
    if (step.tap) TapNode(step.tap);
    else TapWorld(tray->transform()->position() + glm::vec3(0.675f, 0.0f, 0.0f));  // between two nodes
    EXPECT_EQ(input->SelectedNode(), step.heldAfter) << step.what;
    EXPECT_EQ(input->GetInputType(), step.heldAfter ? Input::InputType::ReleaseNode : Input::InputType::GetNode)
        << step.what;
    // With nothing held, heldAfter is null and matches neither node, so both must be at scale 1.
    for (HexNode* n : {first, second})
      EXPECT_EQ(n->animationHandler->modelHolder->localScale(), glm::vec3(n == step.heldAfter ? 1.25f : 1.0f))
          << step.what;
  }
  // Still the three dealt at the start: picks, swaps and put-backs seat nothing, so nothing is
  // replaced.
  EXPECT_EQ(tray->NodesMade(), 3);
  EXPECT_EQ(tray->Waiting(0), first);
  EXPECT_EQ(tray->Waiting(2), second);
  EXPECT_EQ(colours(first), firstColours);
  EXPECT_EQ(colours(second), secondColours);
  EXPECT_EQ(first->transform()->position(), firstPlace);
  EXPECT_EQ(first->SlotHandler()->Items().size(), 3u);
  // Swapped away and back, the second is still as dealt and seats as any node does.
  TapNode(second);
  TapCell(1, 1);
  EXPECT_EQ(Cell(1, 1)->CellNode(), second);
  EXPECT_FALSE(first->IsOnBoard());
  EXPECT_EQ(tray->NodesMade(), 4);
}

TEST_F(HexInputTest, ATapOnAFullCellKeepsTheNodeHeldForAnEmptyOne) {
  HexNode* first = tray->Waiting(0);
  TapNode(first);
  TapCell(2, 2);
  HexNode* second = tray->Waiting(1);
  TapNode(second);
  // The cell already holds the first node, so this tap must neither replace it nor drop the
  // second.
  TapCell(2, 2);
  EXPECT_EQ(input->GetInputType(), Input::InputType::ReleaseNode);
  EXPECT_EQ(Cell(2, 2)->CellNode(), first);
  EXPECT_FALSE(second->IsOnBoard());
  TapCell(2, 1);
  EXPECT_EQ(Cell(2, 1)->CellNode(), second);
  EXPECT_EQ(input->GetInputType(), Input::InputType::GetNode);
}

TEST_F(HexInputTest, InCantNoTapHasAnyEffect) {
  input->SetInputType(Input::InputType::Cant);
  HexNode* node = tray->Waiting(0);
  TapNode(node);
  EXPECT_EQ(input->SelectedNode(), nullptr);
  EXPECT_EQ(node->animationHandler->modelHolder->localScale(), glm::vec3(1.0f));
  // Taps cannot pick in Cant, so the node is set as held by hand. The cell tap then has something
  // to seat, and the cell staying empty is due to the input type.
  input->SetSelectedNode(node);
  TapCell(0, 0);
  EXPECT_FALSE(Cell(0, 0)->isFull);
  EXPECT_EQ(input->GetInputType(), Input::InputType::Cant);
}

}  // namespace
}  // namespace hextest

#include "content/ui/ShellScenes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/core/Scene.h"

namespace hextest {
namespace {

class HexSceneFlowTest : public HexTest {
 protected:
  void TearDown() override {
    // Scene registrations outlive a single test, so they are dropped here before the base fixture
    // cleans up.
    engine::SceneManager::ClearRegisteredScenes();
    HexTest::TearDown();
  }
  static engine::ui::Button* ButtonNamed(const char* name) {
    auto* go = engine::GameObject::Find(name);
    // Null both when no object has the name and when the object has no Button.
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
  }
};

TEST_F(HexSceneFlowTest, TheLevelSelectLeadsToTheHexBoardWhoseButtonsLeadToTheOtherBoardsAndBack) {
  content::ui::RegisterShellScenes();
  content::RegisterHexScenes();
  engine::SceneManager::LoadSceneNow(content::ui::kLevelSelectScene);
  engine::Engine::RunFrames(2);
  auto* hexButton = ButtonNamed("HexBoardButton");
  ASSERT_NE(hexButton, nullptr);
  hexButton->onClick.Raise();
  // The click's scene change takes effect while frames run, so the new board is looked up after
  // them.
  engine::Engine::RunFrames(5);
  ASSERT_NE(Grid(), nullptr);
  EXPECT_EQ(Grid()->GeneratedTiles().size(), 45u);  // the first mask, Large
  EXPECT_NE(engine::FindObjectOfType<hex::Scripts::Node::Controller::NodeTray>(), nullptr);
  // NEXT goes through the other boards and round to the first.
  const std::size_t sizes[] = {9u, 16u, 45u};
  // Each press replaces the scene, so the button and the grid are found afresh on each pass. From
  // 45 cells the presses give 9, 16 and 45 again.
  for (std::size_t expected : sizes) {
    auto* next = ButtonNamed("NextBoardButton");
    ASSERT_NE(next, nullptr);
    next->onClick.Raise();
    engine::Engine::RunFrames(5);
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(Grid()->GeneratedTiles().size(), expected);
  }
  auto* back = ButtonNamed("BackButton");
  ASSERT_NE(back, nullptr);
  back->onClick.Raise();
  engine::Engine::RunFrames(5);
  // The level select has no board, so a missing grid together with its hex button shows that the
  // hex scene is gone.
  EXPECT_EQ(Grid(), nullptr);
  EXPECT_NE(ButtonNamed("HexBoardButton"), nullptr);
}

}  // namespace
}  // namespace hextest
