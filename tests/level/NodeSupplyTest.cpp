// The node supply: the level-start fill, the refill after the third placement, preset shelf nodes
// and the widening of placed nodes, on a scene built in code with the real templates and pools.
#include <gtest/gtest.h>

#include <string>

#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "engine/core/Time.h"
#include "support/LevelSceneSupport.h"
#include "support/LogRecorder.h"

namespace {

using namespace testsupport;
using Status = Main::Scripts::Input::NodeStatus::Status;

class NodeSupplyTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    auto level = ValidLevel(1);
    level.stationaryData = {Items("BRBGRB"), Items("RB"), Items("GGY")};
    level.creatableItemTypes = Items("RBGY").items;
    so.difficultyDataSo = &table;
    so.data.levels = {level};
  }
  static Status StatusOf(const lvl::Node* node) { return node->Status()->nodeStatus; }

  rnd::DifficultyDataSo table = FullTable();
  rnd::LevelDataListSo so;
};

TEST_F(NodeSupplyTest, LevelStartBuildsTheAuthoredContentsSortedThenAnnouncesTheShelves) {
  LevelScene scene(&so);
  int shelfCreation = -1, startCreation = -1;
  scene.supply->ShelfCreationAction.Add([&] { shelfCreation = engine::Time::frameCount; });
  scene.supply->StartCreation.Add([&] {
    EXPECT_GE(shelfCreation, 0);  // after ShelfCreationAction
    startCreation = engine::Time::frameCount;
  });
  RunFrames(1);  // the manager's first frame: the fill
  const char* expected[] = {"BBBRRG", "RB", "GGY"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    lvl::Node* node = scene.HolderNode(i);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(BoardBuilder::Contents(node), expected[i]);
    EXPECT_EQ(node->NodeSlotsCount(), static_cast<int>(std::string(expected[i]).size()));
    EXPECT_EQ(StatusOf(node), Status::Stationary);
    EXPECT_EQ(node->transform()->parent(), scene.holders[static_cast<std::size_t>(i)]->placeTransform.Get());
    for (int s = 0; s < node->NodeSlotsCount(); ++s)
      EXPECT_FLOAT_EQ(node->nodeSlots[static_cast<std::size_t>(s)]->transform()->localPosition().x, 0.25f * static_cast<float>(s));
    EXPECT_EQ(scene.handler->GetBookHolder(i)->data.items.size(), std::string(expected[i]).size());
  }
  EXPECT_EQ(shelfCreation, -1);
  const int fillFrame = engine::Time::frameCount;
  RunFrames(1);
  EXPECT_EQ(shelfCreation, fillFrame + 1);
  EXPECT_EQ(startCreation, fillFrame + 1);
  EXPECT_EQ(scene.handler->GetBookHoldersItemCount(), (std::vector<std::int32_t>{6, 2, 3}));
}

TEST_F(NodeSupplyTest, OnlyTheThirdPlacementRefillsFromTheBoardAsItIsThen) {
  LevelScene scene(&so);
  RunFrames(2);
  int refills = 0;
  scene.supply->BeforeCreation.Add([&](bool isRandom) { refills += isRandom ? 1 : 0; });

  scene.Place(0);
  EXPECT_EQ(scene.handler->GetBookHoldersItemCount(), (std::vector<std::int32_t>{2, 3}));
  scene.Place(2);
  EXPECT_EQ(scene.handler->GetBookHoldersItemCount(), (std::vector<std::int32_t>{2}));
  RunFrames(3);
  EXPECT_EQ(refills, 0);
  EXPECT_FALSE(scene.handler->CheckBookHoldersEmpty());

  // The board at the third placement holds yellow only, and the level brings no new colour.
  board->Register(board->MakeNode("YYY."));
  lvl::Node* third = scene.HolderNode(1);
  scene.Place(1);
  EXPECT_EQ(refills, 1);  // contents chosen at once
  EXPECT_TRUE(scene.handler->CheckBookHoldersEmpty());
  EXPECT_TRUE(scene.handler->GetBookHoldersItemCount().empty());
  for (const auto& data : scene.handler->StationaryData()) {
    EXPECT_FALSE(data.items.empty());
    EXPECT_EQ(Letters(data), std::string(data.items.size(), 'Y'));
  }
  RunFrames(1);  // built the frame after
  for (int i = 0; i < 3; ++i) {
    lvl::Node* node = scene.HolderNode(i);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node, third);
    EXPECT_EQ(BoardBuilder::Contents(node), Letters(scene.handler->StationaryData()[static_cast<std::size_t>(i)]));
    EXPECT_NE(StatusOf(node), Status::Stationary);  // not draggable yet
  }
  RunFor(0.2f);
  EXPECT_NE(StatusOf(scene.HolderNode(0)), Status::Stationary);
  RunFor(0.1f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StatusOf(scene.HolderNode(i)), Status::Stationary);
  EXPECT_EQ(refills, 1);
}

TEST_F(NodeSupplyTest, PlacedNodeIsWidenedToItsShelfAndPresetNodesPinAfterRealTime) {
  LevelScene scene(&so);
  RunFrames(2);
  auto* shelfGo = engine::GameObject::Create("Shelf");
  auto* place = engine::GameObject::Create("Place", shelfGo->transform());
  place->transform()->SetPosition({2.0f, 0.0f, 1.0f});
  auto* shelf = shelfGo->AddComponentWith<lvl::Shelf::Shelf>([&](lvl::Shelf::Shelf& s) {
    s.placeTransform = place->transform();
    s.capacity = 5;
  });

  // A preset node: built on the shelf's place at once, pinned 0.25 s of real time later.
  engine::Time::timeScale = 0.25f;
  std::vector<lvl::Shelf::Shelf*> pinned;
  lvl::Shelf::ShelfManager::CreateShelfNode.Raise(place->transform()->position(), Items("GRG"), shelf);
  ASSERT_EQ(place->transform()->childCount(), 1);
  auto* node = place->transform()->GetChild(0)->gameObject()->GetComponent<lvl::Node>();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(BoardBuilder::Contents(node), "GGR");
  node->ShelfNodeCreateAction.Add([&](lvl::Shelf::Shelf* s) { pinned.push_back(s); });
  RunFor(0.2f);
  EXPECT_TRUE(pinned.empty());
  RunFor(0.1f);
  EXPECT_EQ(pinned, (std::vector<lvl::Shelf::Shelf*>{shelf}));
  engine::Time::timeScale = 1.0f;

  // Three slots on a shelf of five: two new empty slots continue the row.
  shelf->NodePlaced(node);
  ASSERT_EQ(node->NodeSlotsCount(), 5);
  EXPECT_EQ(BoardBuilder::Contents(node), "GGR..");
  EXPECT_FLOAT_EQ(node->nodeSlots[3]->transform()->localPosition().x, 0.75f);
  EXPECT_FLOAT_EQ(node->nodeSlots[4]->transform()->localPosition().x, 1.0f);
  EXPECT_EQ(node->nodeSlots[4]->GetParentNode(), node);
  // At or above the capacity: none.
  lvl::Node::CreateAdditionalNodeSlotAction.Raise(node);
  EXPECT_EQ(node->NodeSlotsCount(), 5);
}

TEST_F(NodeSupplyTest, MissingHoldersOrContentsStopTheFillWithoutCrashing) {
  so.data.levels[0].stationaryData.pop_back();  // two contents for three holders
  LogRecorder log;
  LevelScene scene(&so);
  RunFrames(2);
  EXPECT_TRUE(log.Contains("2 contents for 3 holders"));
  // Holders keep their (empty) contents: nodes without slots.
  for (int i = 0; i < 3; ++i)
    if (auto* node = scene.HolderNode(i)) {
      EXPECT_EQ(node->NodeSlotsCount(), 0);
    }
}

}  // namespace
