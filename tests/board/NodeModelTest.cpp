#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/NodeHelper.h"
#include "engine/core/GameObject.h"
#include "support/BoardFixture.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

class NodeModelTest : public testsupport::BoardTest {};

std::vector<NodeSlot*> SlotsAt(const Node* node, const std::vector<std::size_t>& indices) {
  std::vector<NodeSlot*> out;
  for (std::size_t i : indices) out.push_back(BoardBuilder::Slot(node, i));
  return out;
}

TEST_F(NodeModelTest, NodeWithoutSlotsIsBothFullAndEmptyWithoutMatch) {
  Node* node = board->MakeNode("");
  EXPECT_TRUE(NodeHelper::IsCapacityFullBool(*node));
  EXPECT_TRUE(NodeHelper::IsAllSlotsEmptyBool(*node));
  EXPECT_FALSE(NodeHelper::IsAnyEmptyNodeSlotBool(*node));
  EXPECT_FALSE(NodeHelper::IsItAnyMatchBool(*node));
  EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), nullptr);
  EXPECT_TRUE(NodeHelper::GetMatchedNodeSlots(*node).empty());
  // Full and without neighbours counts as surrounded by full nodes.
  EXPECT_TRUE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
}

TEST_F(NodeModelTest, MatchAndMatchedSlots) {
  struct Case {
    const char* slots;
    int matchCount;
    bool match;
    std::vector<std::size_t> matched;
  };
  const Case cases[] = {
      {"RRRRRB", 5, true, {0, 1, 2, 3, 4}},
      {"BRRRRR", 5, true, {1, 2, 3, 4, 5}},
      {"RRRRRBBBBB", 5, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Groups follow the colour's first appearance, slots within a group follow slot order.
      {"BRBRBRBRBR", 5, true, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}},
      {"RRRR.", 5, false, {}},
      {"RRRR", 5, false, {}},
      {"R.R.R.R.R.", 5, true, {0, 2, 4, 6, 8}},  // gaps do not matter, nor being full
      {"RRRBB", 3, true, {0, 1, 2}},             // the count is read at every call
      {"NNNNN", 5, true, {0, 1, 2, 3, 4}},       // a colourless item is a colour of its own
      {".....", 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    NodeHelper::MatchCount = c.matchCount;
    Node* node = board->MakeNode(c.slots);
    EXPECT_EQ(NodeHelper::IsItAnyMatchBool(*node), c.match);
    EXPECT_EQ(NodeHelper::GetMatchedNodeSlots(*node), SlotsAt(node, c.matched));
  }
}

TEST_F(NodeModelTest, SlotQueriesFollowTheReferences) {
  struct Case {
    const char* slots;
    int itemCount;
    int firstEmpty;  // -1: none
    bool allEmpty;
    std::vector<NodeItemType> colours;
  };
  const Case cases[] = {
      {"RB.G", 3, 2, false, {NodeItemType::Red, NodeItemType::Blue, NodeItemType::Green}},
      {"..", 0, 0, true, {}},
      {"GGRG", 4, -1, false, {NodeItemType::Green, NodeItemType::Red}},
      {".OYO", 3, 0, false, {NodeItemType::Orange, NodeItemType::Yellow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    Node* node = board->MakeNode(c.slots);
    EXPECT_EQ(node->ItemCount(), c.itemCount);
    EXPECT_EQ(node->NodeSlotsCount(), static_cast<int>(std::string(c.slots).size()));
    EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), c.firstEmpty < 0 ? nullptr : BoardBuilder::Slot(node, static_cast<std::size_t>(c.firstEmpty)));
    EXPECT_EQ(NodeHelper::IsCapacityFullBool(*node), c.firstEmpty < 0);
    EXPECT_EQ(NodeHelper::IsAllSlotsEmptyBool(*node), c.allEmpty);
    EXPECT_EQ(NodeHelper::GetAllDifferentNodeItemTypes(*node), c.colours);
    std::vector<NodeItem*> items;
    for (std::size_t i = 0; i < node->nodeSlots.size(); ++i)
      if (NodeItem* item = BoardBuilder::Item(node, i)) items.push_back(item);
    EXPECT_EQ(node->GetAllItem(), items);
    EXPECT_EQ(NodeHelper::GetAllNodeItems(*node), items);
  }
}

TEST_F(NodeModelTest, DestroyedItemLeavesItsSlotEmptyForEveryQuery) {
  NodeHelper::MatchCount = 3;
  Node* node = board->MakeNode("RRR");
  NodeSlot* slot = BoardBuilder::Slot(node, 1);
  ASSERT_TRUE(NodeHelper::IsCapacityFullAndFullMatchBool(*node));
  engine::Destroy(slot->GetItem()->gameObject());

  EXPECT_FALSE(slot->isFull());
  EXPECT_EQ(slot->GetItem(), nullptr);
  EXPECT_EQ(node->ItemCount(), 2);
  EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), slot);
  EXPECT_FALSE(NodeHelper::IsCapacityFullBool(*node));
  EXPECT_FALSE(NodeHelper::IsItAnyMatchBool(*node));
  EXPECT_EQ(BoardBuilder::Contents(node), "R.R");
  RunFrames(1);  // memory released: the handle must still read empty
  EXPECT_FALSE(slot->isFull());
}

TEST_F(NodeModelTest, DestroyedSlotIsPassedOver) {
  Node* node = board->MakeNode("R.");
  engine::Destroy(BoardBuilder::Slot(node, 1)->gameObject());
  RunFrames(1);
  EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), nullptr);
  EXPECT_TRUE(NodeHelper::IsCapacityFullBool(*node));
  EXPECT_EQ(node->ItemCount(), 1);
  EXPECT_EQ(node->NodeSlotsCount(), 2);
}

TEST_F(NodeModelTest, VisitCountAnswersTrueOnlyAtTheCapAndResets) {
  Node* node = board->MakeNode("R");
  NodeItem* item = BoardBuilder::Item(node, 0);
  for (int count = 0; count < NodeItem::MaxVisitedCap; ++count) {
    // Asking below the cap changes nothing: five increases still reach it.
    EXPECT_FALSE(item->IsVisitedCountReachCap()) << count;
    EXPECT_FALSE(item->IsVisitedCountReachCap()) << count;
    item->IncreaseVisitedCount();
  }
  EXPECT_TRUE(item->IsVisitedCountReachCap());
  EXPECT_FALSE(item->IsVisitedCountReachCap());
  for (int i = 0; i < NodeItem::MaxVisitedCap - 1; ++i) item->IncreaseVisitedCount();
  EXPECT_FALSE(item->IsVisitedCountReachCap());
}

TEST_F(NodeModelTest, MultipleNeighbourCountsNodesNotItems) {
  struct Case {
    std::vector<const char*> neighbours;
    bool multiple;
  };
  const Case cases[] = {
      {{"RRR.."}, false},
      {{"R....", "R...."}, true},
      {{"B....", "R....", "GGGR."}, true},
      {{"B....", "RRRR."}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    Node* node = board->MakeNode("R.");
    std::vector<Node*> neighbours;
    for (const char* n : c.neighbours) neighbours.push_back(board->MakeNode(n));
    BoardBuilder::SetNeighbours(node, neighbours);
    EXPECT_EQ(NodeHelper::IsMatchedMultipleNeighbourBool(*node, BoardBuilder::Slot(node, 0)), c.multiple)
        << c.neighbours.size();
    EXPECT_FALSE(NodeHelper::IsMatchedMultipleNeighbourBool(*node, BoardBuilder::Slot(node, 1)));
    EXPECT_FALSE(NodeHelper::IsMatchedMultipleNeighbourBool(*node, nullptr));
  }
}

TEST_F(NodeModelTest, FullNodeAmongFullNeighbours) {
  Node* node = board->MakeNode("RB");
  Node* full = board->MakeNode("G");
  Node* open = board->MakeNode("G.");
  BoardBuilder::SetNeighbours(node, {full});
  EXPECT_TRUE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
  BoardBuilder::SetNeighbours(node, {full, open});
  EXPECT_FALSE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
  BoardBuilder::SetNeighbours(node, {full});
  engine::Destroy(full->gameObject());
  // A neighbour that is gone is not a full one.
  EXPECT_FALSE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
  Node* notFull = board->MakeNode("R.");
  BoardBuilder::SetNeighbours(notFull, {});
  EXPECT_FALSE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*notFull));
}

TEST_F(NodeModelTest, ModelMoves) {
  struct Case {
    const char* transfer;  // "switch" or "transfer"
    const char* from;
    const char* target;
    const char* fromAfter;
    const char* targetAfter;
  };
  const Case cases[] = {
      {"transfer", "R", ".", ".", "R"},
      {"transfer", ".", "B", "B", "."},  // an empty source takes the target's item
      {"transfer", ".", ".", ".", "."},
      {"transfer", "R", "B", "R", "B"},  // two full slots: nothing moves, no item is dropped
      {"switch", "R", "B", "B", "R"},
      {"switch", "R", ".", "R", "."},
      {"switch", ".", "B", ".", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transfer) + " " + c.from + c.target);
    Node* a = board->MakeNode(c.from);
    Node* b = board->MakeNode(c.target);
    if (std::string(c.transfer) == "switch")
      NodeHelper::SwitchNodeSlotNodeItem(BoardBuilder::Slot(a, 0), BoardBuilder::Slot(b, 0));
    else
      NodeHelper::TransferNodeSlotNodeItem(BoardBuilder::Slot(a, 0), BoardBuilder::Slot(b, 0));
    EXPECT_EQ(BoardBuilder::Contents(a), c.fromAfter);
    EXPECT_EQ(BoardBuilder::Contents(b), c.targetAfter);
  }
}

TEST_F(NodeModelTest, ModelMovesOntoTheSameSlotOrAMissingOneKeepTheItem) {
  Node* a = board->MakeNode("R");
  NodeSlot* slot = BoardBuilder::Slot(a, 0);
  NodeHelper::TransferNodeSlotNodeItem(slot, slot);
  NodeHelper::SwitchNodeSlotNodeItem(slot, slot);
  NodeHelper::TransferNodeSlotNodeItem(slot, nullptr);
  NodeHelper::TransferNodeSlotNodeItem(nullptr, slot);
  NodeHelper::SwitchNodeSlotNodeItem(nullptr, slot);
  EXPECT_EQ(BoardBuilder::Contents(a), "R");
}

TEST_F(NodeModelTest, DestroyItemLetsGoAtOnceAndShrinksTheItemAway) {
  Node* node = board->MakeNode("R");
  NodeSlot* slot = BoardBuilder::Slot(node, 0);
  engine::Ref<NodeItem> item = slot->GetItem();
  slot->DestroyItem();
  EXPECT_FALSE(slot->isFull());
  ASSERT_TRUE(item);  // the object stays under the slot until swept
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  RunFor(0.1f);
  EXPECT_GT(item->transform()->localScale().x, 0.0f);
  RunFor(0.2f);
  EXPECT_FLOAT_EQ(item->transform()->localScale().x, 0.0f);
  EXPECT_TRUE(item);
  slot->DestroyItem();  // nothing held: nothing to do
  EXPECT_FALSE(slot->isFull());
}

TEST_F(NodeModelTest, SlotKnowsItsNodeAndStatusIsChangeable) {
  Node* node = board->MakeNode("R.");
  EXPECT_EQ(BoardBuilder::Slot(node, 1)->GetParentNode(), node);
  ASSERT_NE(node->Status(), nullptr);
  node->Status()->ChangeStatus(Main::Scripts::Input::NodeStatus::Status::Drag);
  EXPECT_EQ(node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Drag);
  engine::Destroy(node->gameObject());
  EXPECT_EQ(BoardBuilder::Slot(node, 1), nullptr);
}

}  // namespace
