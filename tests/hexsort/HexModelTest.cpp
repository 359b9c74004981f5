/*
 * Tests the data behind hex nodes, partly on bare objects and partly on nodes made in a scene:
 * slots and the colour groups drawn from them, copies of node data, registration by id, and the
 * record of visited nodes. A node starts with three slots sorted largest colour group first, and
 * seating it grows them to five. Much turns on what is shared: slot records are held by pointer,
 * so a change made through one copy of node data can show in another.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "hexsort/ItemVisitedNodeData.h"
#include "hexsort/NodeHandler.h"
#include "hexsort/NodeSlotHelpers.h"
#include "HexFixture.h"

namespace hextest {
namespace {

namespace slotns = Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot;
using slotns::NodeSlotHelpers;
using slotns::Data::NodeSlotData;
using NodeData = Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data::NodeData;

// The slot count has to be set before CreateSlots, because the loop then indexes one slot per
// colour. Giving a slot None leaves it empty, which is how the tests write gaps.
NodeSlotData Slots(const std::vector<ItemType>& colours, int match = 5) {
  NodeSlotData d;
  d.SetSlotCount(static_cast<int>(colours.size()));
  d.CreateSlots();
  for (std::size_t k = 0; k < colours.size(); ++k) d.slots[k]->SetItemData(colours[k]);
  d.SetMatchCount(match);
  return d;
}

std::vector<ItemType> ColoursOf(const NodeSlotData& d) {
  std::vector<ItemType> out;
  for (const auto& s : d.slots) out.push_back(s->itemData);
  return out;
}

// The groups are B with two, then R and G with one each, R first because it occurs first; the
// empty slot forms no group.
TEST(HexSlotHelpersTest, GroupsComeLargestFirstAndTiesInOrderOfFirstOccurrence) {
  NodeSlotData d = Slots({R, B, B, N, G});
  auto groups = NodeSlotHelpers::GetSlotGroups(d);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].itemData, B);
  EXPECT_EQ(groups[0].count, 2);
  EXPECT_EQ(groups[0].slots[0], d.slots[1]);
  EXPECT_EQ(groups[0].LastSlot(), d.slots[2]);
  EXPECT_EQ(groups[1].itemData, R);
  EXPECT_EQ(groups[2].itemData, G);
  EXPECT_EQ(NodeSlotHelpers::GetFullSlots(d).size(), 4u);
  // Sorting deals B, B, R, G back to slots 0, 1, 2 and 4, the ones that were full, so the empty
  // slot 3 stays where it is.
  NodeSlotHelpers::SortSlots(d);
  EXPECT_EQ(ColoursOf(d), (std::vector<ItemType>{B, B, R, N, G}));
}

// A match needs one group of at least five, not a pure node: five Y and one B match though they
// form two groups. An empty node has no group, so it does not count as single.
TEST(HexSlotHelpersTest, TheStatesOfANodeFromItsSlots) {
  const struct {
    std::vector<ItemType> slots;
    bool full, empty, single, match;
    int firstEmpty;  // -1: none
  } cases[] = {
      {{N, N, N, N, N}, false, true, false, false, 0},
      {{R, R, R, R, R}, true, false, true, true, -1},
      {{R, R, R}, true, false, true, false, -1},  // full and pure, but fewer than five
      {{R, B, N, R, N}, false, false, false, false, 2},
      {{Y, Y, Y, Y, Y, B}, true, false, false, true, -1},
  };
  for (const auto& c : cases) {
    NodeSlotData d = Slots(c.slots);
    EXPECT_EQ(NodeSlotHelpers::IsFull(d), c.full);
    EXPECT_EQ(NodeSlotHelpers::IsEmpty(d), c.empty);
    EXPECT_EQ(NodeSlotHelpers::IsSingleSlotGroup(d), c.single);
    EXPECT_EQ(NodeSlotHelpers::IsEnoughForMatch(d), c.match);
    auto empty = NodeSlotHelpers::GetFirstEmptySlot(d);
    if (c.firstEmpty < 0) EXPECT_EQ(empty, nullptr);
    else EXPECT_EQ(empty, d.slots[static_cast<std::size_t>(c.firstEmpty)]);
  }
}

TEST(HexSlotHelpersTest, GroupLookUpsBySlotAndColour) {
  NodeSlotData d = Slots({R, B, R, N, G});
  EXPECT_EQ(NodeSlotHelpers::GetMatchItemCount(d, *d.slots[0]), 2);
  EXPECT_EQ(NodeSlotHelpers::GetMatchItemSlotGroupLastSlot(d, *d.slots[0]), d.slots[2]);
  EXPECT_EQ(NodeSlotHelpers::GetItemSlot(d, G), d.slots[4]);
  EXPECT_EQ(NodeSlotHelpers::GetItemSlot(d, Y), nullptr);
  // This slot is not part of the data; the look-ups go by its colour, so with no yellow present
  // they give a count of 0 and a null last slot.
  slotns::NodeSlot yellow;
  yellow.SetItemData(Y);
  EXPECT_EQ(NodeSlotHelpers::GetMatchItemCount(d, yellow), 0);
  EXPECT_EQ(NodeSlotHelpers::GetMatchItemSlotGroupLastSlot(d, yellow), nullptr);
}

TEST(HexSlotHelpersTest, RandomColoursAreNeverNoneAndCoverAllSix) {
  engine::Random::InitState(99);
  std::set<ItemType> seen;
  for (int i = 0; i < 2000; ++i) {
    ItemType t = NodeSlotHelpers::RandomItemType();
    ASSERT_NE(t, N);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 6u);
}

// Shrinking to 2 lowers slotCount but keeps all five records, so slots.size() can exceed slotCount
// and the two must not stand in for each other.
TEST(HexSlotDataTest, UpdateSlotsGrowsWithEmptySlotsAndShrinksOnlyTheCount) {
  NodeSlotData d = Slots({R, B, G});
  auto first = d.slots[0];
  d.UpdateSlots(5);
  EXPECT_EQ(d.slotCount, 5);
  ASSERT_EQ(d.slots.size(), 5u);
  EXPECT_FALSE(d.slots[3]->IsFull());
  d.UpdateSlots(2);
  EXPECT_EQ(d.slotCount, 2);
  EXPECT_EQ(d.slots.size(), 5u);
  EXPECT_EQ(d.slots[0], first);
}

// The copy constructor makes a new nodeSlotData whose list points at the same slot records, so
// emptying slot 0 through the copy empties it in the original. IndependentCopy duplicates the
// records too.
TEST(HexNodeDataTest, ACopySharesTheSlotRecordsAndAnIndependentCopyDoesNot) {
  NodeData data;
  data.SetId(7);
  data.InitNodeSlotData({R, R, B});
  NodeData copy(data);
  EXPECT_EQ(copy.id, 7);
  EXPECT_NE(copy.nodeSlotData, data.nodeSlotData);
  EXPECT_EQ(copy.nodeNeighbourData->neighbourCells, data.nodeNeighbourData->neighbourCells);
  copy.nodeSlotData->slots[0]->ResetSlot();
  EXPECT_FALSE(data.nodeSlotData->slots[0]->IsFull());

  auto independent = data.IndependentCopy();
  EXPECT_EQ(independent->id, 7);
  independent->nodeSlotData->slots[1]->ResetSlot();
  EXPECT_TRUE(data.nodeSlotData->slots[1]->IsFull());
  EXPECT_EQ(independent->nodeSlotData->slots[2]->itemData, B);
}

TEST_F(HexTest, NewNodesHoldThreeItemsSortedLargestGroupFirst) {
  Build({"###", "###", "###"});
  for (int i = 0; i < 60; ++i) {
    HexNode* node = MakeNode({});
    ASSERT_NE(node, nullptr);
    const auto& slots = node->data->nodeSlotData->slots;
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(node->SlotHandler()->Items().size(), 3u);
    std::vector<int> runs;  // lengths of the runs of one colour, in slot order
    for (std::size_t k = 0; k < slots.size(); ++k) {
      ASSERT_TRUE(slots[k]->IsFull());
      if (k == 0 || slots[k]->itemData != slots[k - 1]->itemData) runs.push_back(1);
      else ++runs.back();
    }
    // Read backwards, the run lengths must not fall, so 3, 2 1 and 1 1 1 pass while 1 2 does not.
    EXPECT_TRUE(std::is_sorted(runs.rbegin(), runs.rend())) << SlotsAt(0, 0);
    std::set<ItemType> distinct;
    for (const auto& s : slots) distinct.insert(s->itemData);
    // Catches a split colour: R B R has three runs but two colours.
    EXPECT_EQ(distinct.size(), runs.size());  // one run per colour
  }
}

TEST_F(HexTest, SeatingAddsTwoEmptySlotsWithAnchorsOffsetApartAfterTheThird) {
  Build({"###", "###", "###"});
  HexNode* node = MakeNode({R, B, B});
  // A reference to the node's own list, so the two slots added by seating show up in it.
  const auto& slots = node->data->nodeSlotData->slots;
  ASSERT_EQ(slots.size(), 3u);
  node->OnNodeGet();
  node->OnNodeRelease(Cell(0, 0));
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_EQ(node->data->nodeSlotData->slotCount, 5);
  EXPECT_FALSE(slots[3]->IsFull());
  EXPECT_FALSE(slots[4]->IsFull());
  ASSERT_TRUE(slots[3]->transform && slots[4]->transform);
  const float offset = node->SlotHandler()->offset;
  const glm::vec3 a = slots[2]->transform->position(), b = slots[3]->transform->position(), c = slots[4]->transform->position();
  EXPECT_NEAR(b.x - a.x, offset, 1e-5f);
  EXPECT_NEAR(c.x - b.x, offset, 1e-5f);
  EXPECT_EQ(node->SlotHandler()->Items().size(), 3u);
  EXPECT_EQ(node->data->nodeNeighbourData->neighbourCells->size(), 2u);
}

TEST_F(HexTest, NodesAreRegisteredWithIdsFromMinusOneAndFoundByACopyOfTheirData) {
  Build({"###", "###", "###"});
  HexNode* first = MakeNode({R, R, R});
  HexNode* second = MakeNode({B, B, B});
  EXPECT_EQ(first->data->id, -1);
  EXPECT_EQ(second->data->id, 0);
  auto* handler = Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller::NodeHandler::Instance();
  // The argument is a temporary copy, so the node is found by what the data holds and not by its
  // address.
  EXPECT_EQ(handler->GetNode(NodeData(*first->data)), first);
  EXPECT_EQ(handler->GetNode(NodeData(*second->data)), second);
  NodeData stranger;
  stranger.SetId(41);
  EXPECT_EQ(handler->GetNode(stranger), nullptr);
  handler->AddNode(first);  // again: no new id
  EXPECT_EQ(first->data->id, -1);
  EXPECT_EQ(handler->Nodes().size(), 2u);
}

TEST_F(HexTest, PickingUpGrowsTheNodeOnceAndSeatingShrinksItBack) {
  Build({"###", "###", "###"});
  HexNode* node = MakeNode({R, G, B});
  auto* model = node->animationHandler->modelHolder.Get();
  EXPECT_TRUE(node->nodeCollider->HasTapInput());
  // Picking up turns the node's tap input off, so a second tap cannot grow it again.
  node->nodeCollider->OnTap();
  EXPECT_EQ(model->localScale(), glm::vec3(1.25f));
  EXPECT_FALSE(node->nodeCollider->HasTapInput());
  node->OnNodeRelease(Cell(2, 2));
  EXPECT_EQ(model->localScale(), glm::vec3(1.0f));
}

TEST(HexVisitedTest, PairsAreKeptPerColourByIdentityAndAnUnknownColourIsReported) {
  Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data::ItemVisitedNodeData visited;
  auto a = std::make_shared<NodeData>();
  // Equal in content but a separate object, so it must count as unvisited.
  auto copyOfA = std::make_shared<NodeData>(*a);
  visited.TryAddNode(R, a);
  visited.TryAddNode(R, a);
  EXPECT_TRUE(visited.IsNodeVisited(R, a.get()));
  EXPECT_FALSE(visited.IsNodeVisited(R, copyOfA.get()));
  EXPECT_FALSE(visited.IsNodeVisited(B, a.get()));
  ASSERT_NE(visited.GetItemDataVisitedNodes(R), nullptr);
  EXPECT_EQ(visited.GetItemDataVisitedNodes(R)->size(), 1u);
  std::string error;
  auto token = engine::Application::logMessageReceived.Add([&](const std::string& text, const engine::StackTrace&, engine::LogType t) {
    if (t == engine::LogType::Error) error = text;
  });
  EXPECT_EQ(visited.GetItemDataVisitedNodes(G), nullptr);
  engine::Application::logMessageReceived.Remove(token);
  EXPECT_EQ(error, "ITEM DATA DOES NOT EXIST IN DICTIONARY!");
}

}  // namespace
}  // namespace hextest
