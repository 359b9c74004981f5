/*
 * Checks how a node finds neighbours that share a colour with it, and which slot of such a
 * neighbour the helpers offer for an exchange. Each test seats a node on (0,0), all but the first
 * also one on (0,1), and passes the nodes' data and slots straight to the static helpers. Nodes
 * sort their slots, so the expected slot numbers refer to the sorted order and not to the order
 * given to Seat.
 */
#include <gtest/gtest.h>

#include "hexsort/NodeNeighbourHelpers.h"
#include "HexFixture.h"

namespace hextest {
namespace {

using Helpers = Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::NodeNeighbourHelpers;

// Cell (0,0) of a 3 x 3 board has two neighbour cells, (0,1) and (1,0).
class HexNeighbourTest : public HexTest {
 protected:
  void SetUp() override {
    HexTest::SetUp();
    Build({"###", "###", "###"});
  }
};

TEST_F(HexNeighbourTest, ANodeWithEmptyNeighbourCellsHasNoNeighbourAndNoMatch) {
  HexNode* node = Seat(0, 0, {R, B, G}, true);
  EXPECT_FALSE(Helpers::IsAnyNeighbour(*node->data->nodeNeighbourData));
  EXPECT_FALSE(Helpers::IsAnyMatchWithNeighbours(*node->data));
  EXPECT_TRUE(Helpers::GetMatchNeighbours(*node->data).empty());
}

TEST_F(HexNeighbourTest, ANeighbourWithOnlyEmptySlotsIsANeighbourButNeverAMatch) {
  HexNode* empty = Seat(0, 1, {R}, true);
  // The cell still holds the node, so it counts as a neighbour, but its red is gone and nothing is
  // left to match.
  for (auto& s : empty->data->nodeSlotData->slots) s->ResetSlot();
  HexNode* node = Seat(0, 0, {R, B, G}, true);
  EXPECT_TRUE(Helpers::IsAnyNeighbour(*node->data->nodeNeighbourData));
  EXPECT_EQ(Helpers::GetNeighbourNodeData(*node->data->nodeNeighbourData).size(), 1u);
  EXPECT_FALSE(Helpers::IsAnyMatchWithNeighbours(*node->data));
}

TEST_F(HexNeighbourTest, AColourSharedWithOneSlotPicksTheNeighboursLargestOtherColour) {
  HexNode* neighbour = Seat(0, 1, {G, B, G}, true);  // sorted G G B . .
  HexNode* node = Seat(0, 0, {R, R, B}, true);
  const auto& slots = node->data->nodeSlotData->slots;
  auto red = slots[0], blue = slots[2];
  ASSERT_EQ(blue->itemData, B);
  ASSERT_EQ(Helpers::GetMatchNeighbours(*node->data).size(), 1u);
  EXPECT_EQ(Helpers::GetMatchNeighbours(*node->data)[0], neighbour->data);  // the node's own data object
  EXPECT_TRUE(Helpers::IsAnyItemMatchWithNeighbour(*node->data, *blue));
  EXPECT_FALSE(Helpers::IsAnyItemMatchWithNeighbour(*node->data, *red));
  EXPECT_EQ(Helpers::GetItemMatchNeighbours(*node->data, *blue).size(), 1u);
  EXPECT_TRUE(Helpers::GetItemMatchNeighbours(*node->data, *red).empty());
  // The node's other colour, red, is missing from G G B, so no second colour is shared. The
  // partner offered is then the last slot of the neighbour's largest other group: G in slots 0 and
  // 1 gives slot 1.
  EXPECT_FALSE(Helpers::IsAnyMatchWithAnotherItemType(*node->data, *neighbour->data, *blue));
  EXPECT_EQ(Helpers::IsAnyMatchWithAnotherItemTypeFalse(*neighbour->data, *blue), neighbour->data->nodeSlotData->slots[1]);
  EXPECT_EQ(Helpers::GetSharedAnotherItemTypeSlot(*node->data, *neighbour->data, *blue), nullptr);
}

TEST_F(HexNeighbourTest, TwoSharedColoursOfferTheOtherOneForASwitch) {
  HexNode* neighbour = Seat(0, 1, {R, B, R}, true);  // sorted R R B . .
  HexNode* node = Seat(0, 0, {R, B, G}, true);
  auto red = node->data->nodeSlotData->slots[0];
  ASSERT_EQ(red->itemData, R);
  EXPECT_TRUE(Helpers::IsAnyMatchWithAnotherItemType(*node->data, *neighbour->data, *red));
  // This look-up gives the last slot of the same colour, R in slot 1; the next one gives the other
  // shared colour, B in slot 2.
  EXPECT_EQ(Helpers::IsAnyMatchWithAnotherItemTypeTrue(*neighbour->data, *red), neighbour->data->nodeSlotData->slots[1]);
  EXPECT_EQ(Helpers::GetSharedAnotherItemTypeSlot(*node->data, *neighbour->data, *red), neighbour->data->nodeSlotData->slots[2]);
}

TEST_F(HexNeighbourTest, ANeighbourOfOnlyTheSlotsColourOffersNoPartner) {
  HexNode* neighbour = Seat(0, 1, {R, R, R}, true);
  HexNode* node = Seat(0, 0, {R, B, G}, true);
  auto red = node->data->nodeSlotData->slots[0];
  // R R R holds no colour besides the slot's own, so the result is null.
  EXPECT_EQ(Helpers::IsAnyMatchWithAnotherItemTypeFalse(*neighbour->data, *red), nullptr);
}

TEST_F(HexNeighbourTest, WorkingCopiesStandInForTheNodesTheyCopy) {
  HexNode* neighbour = Seat(0, 1, {G, G, G}, true);
  HexNode* node = Seat(0, 0, {G, B, B}, true);
  Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::WorkingCopies copies;
  auto copy = neighbour->data->IndependentCopy();
  // Recolours the copy alone: if its slots were shared, the neighbour would turn yellow too and
  // the match on green below would fail.
  for (auto& s : copy->nodeSlotData->slots) s->SetItemData(s->IsFull() ? Y : N);
  // Copies are keyed by the id they have in common with the node they replace.
  copies[copy->id] = copy;
  EXPECT_TRUE(Helpers::IsAnyMatchWithNeighbours(*node->data));
  EXPECT_FALSE(Helpers::IsAnyMatchWithNeighbours(*node->data, &copies));
  ASSERT_EQ(Helpers::GetNeighbourNodeData(*node->data->nodeNeighbourData, &copies).size(), 1u);
  EXPECT_EQ(Helpers::GetNeighbourNodeData(*node->data->nodeNeighbourData, &copies)[0], copy);
}

}  // namespace
}  // namespace hextest
