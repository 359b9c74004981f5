/*
 * Checks the node, slot and item model of the board by building small nodes from strings and
 * comparing what the queries and moves report. In a string such as "RB.G" one character describes
 * one slot: a dot is empty, a letter is an item's colour. The match threshold
 * NodeHelper::MatchCount is static, so tests whose result depends on it set it before asking.
 * Tests that destroy objects usually look twice: right after engine::Destroy, when slots must
 * already read empty, and after RunFrames, when the memory has been released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/NodeHelper.h"
#include "engine/core/GameObject.h"
#include "support/BoardFixture.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

// Adds nothing to the base fixture; it gives these tests a suite name of their own, while board,
// RunFrames and RunFor are inherited.
class NodeModelTest : public testsupport::BoardTest {};

// Keeps the order of the indices, so comparing a query's result with this vector checks which
// slots came back and in what order, not just how many.
std::vector<NodeSlot*> SlotsAt(const Node* node, const std::vector<std::size_t>& indices) {
  std::vector<NodeSlot*> out;
  for (std::size_t i : indices) out.push_back(BoardBuilder::Slot(node, i));
  return out;
}

TEST_F(NodeModelTest, NodeWithoutSlotsIsBothFullAndEmptyWithoutMatch) {
  // An empty string makes a node with no slots. Conditions over all slots then hold because
  // nothing contradicts them, while searches for a single slot or a match find nothing.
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
    // Slot indices in the order the query must return them; empty when no colour reaches
    // matchCount.
    std::vector<std::size_t> matched;
  };
  // In "RRRRRB" the five reds in slots 0 to 4 reach the count of 5 and the single blue in slot 5
  // is left out. In "RRRR." four reds fall one short, so the result is empty rather than partial.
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
    // Set anew for each case because the threshold is shared. With 3, "RRRBB" returns the three
    // reds but not the two blues.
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
  // Colours are expected once each, in order of first appearance: "GGRG" gives Green, then Red,
  // although another green follows.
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
    // Counts slots whether filled or not, so "RB.G" has four slots but three items.
    EXPECT_EQ(node->NodeSlotsCount(), static_cast<int>(std::string(c.slots).size()));
    // The conditional keeps -1 from being cast to an unsigned index, which would become a huge
    // number.
    EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), c.firstEmpty < 0 ? nullptr : BoardBuilder::Slot(node, static_cast<std::size_t>(c.firstEmpty)));
    EXPECT_EQ(NodeHelper::IsCapacityFullBool(*node), c.firstEmpty < 0);
    EXPECT_EQ(NodeHelper::IsAllSlotsEmptyBool(*node), c.allEmpty);
    EXPECT_EQ(NodeHelper::GetAllDifferentNodeItemTypes(*node), c.colours);
    // The expected list is gathered in slot order with empty slots skipped, so both getters are
    // held to that order and must not return null entries.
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
  // Confirms that the node starts full and matched; otherwise the negative checks below could pass
  // without the destruction having any effect.
  ASSERT_TRUE(NodeHelper::IsCapacityFullAndFullMatchBool(*node));
  engine::Destroy(slot->GetItem()->gameObject());

  // No frame has run yet, so these checks demand that the slot lets go during Destroy itself and
  // not when the memory is released.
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

// Slots hold their item by plain pointer, which the item clears when it is destroyed: every way an
// item can go must leave every slot that held it empty at once, and no order of release may leave a
// pointer to freed memory behind (the sanitizer build sees that).
TEST_F(NodeModelTest, AnItemGoesFromEverySlotThatHoldsItHoweverItIsDestroyed) {
  enum class Way { ItsObject, TheComponentAlone, AnAncestor, NeverAwake };
  for (Way way : {Way::ItsObject, Way::TheComponentAlone, Way::AnAncestor, Way::NeverAwake}) {
    SCOPED_TRACE(static_cast<int>(way));
    Node* node = board->MakeNode("..R");
    NodeSlot* first = BoardBuilder::Slot(node, 0);
    NodeSlot* second = BoardBuilder::Slot(node, 1);
    NodeSlot* third = BoardBuilder::Slot(node, 2);
    NodeItem* item = nullptr;
    if (way == Way::NeverAwake) {
      // Made under an inactive object: no Awake, so no OnDestroy either.
      auto* go = engine::GameObject::Create("Item", nullptr, false);
      // The colour is set before the item enters a slot, because the slot reads it on entry.
      item = go->AddComponentWith<NodeItem>([](NodeItem& i) { i.nodeItemType = NodeItemType::Blue; });
    } else {
      // The item is a child of the second slot's object, which is what lets the AnAncestor case
      // destroy it by destroying that slot.
      item = engine::GameObject::Create("Item", second->transform())->AddComponentWith<NodeItem>(
          [](NodeItem& i) { i.nodeItemType = NodeItemType::Blue; });
    }
    // Held by two slots, as between the two halves of a move.
    first->AddItem(item);
    second->AddItem(item);
    // Adding the item to the second slot does not take it out of the first, so blue shows twice.
    ASSERT_EQ(BoardBuilder::Contents(node), "BBR");
    switch (way) {
      case Way::ItsObject:
      case Way::NeverAwake:
        engine::Destroy(item->gameObject());
        break;
      case Way::TheComponentAlone:
        // Destroys the component but not its game object, so clearing the slots cannot depend on
        // the object going away.
        engine::Destroy(item);
        break;
      case Way::AnAncestor:
        // This takes the second slot along with the item. The checks below may still call it
        // because its memory is not released until the next frame runs.
        engine::Destroy(second->gameObject());
        break;
    }
    EXPECT_EQ(first->GetItem(), nullptr);
    EXPECT_EQ(second->GetItem(), nullptr);
    // The colour code has to be cleared together with the pointer, or queries that go by colour
    // would still see blue in an empty slot.
    EXPECT_EQ(first->ItemColour(), NodeSlot::NoItem);
    // An unrelated item in the same node must be left alone.
    EXPECT_EQ(third->ItemColour(), NodeSlot::ColourCode(NodeItemType::Red));
    EXPECT_EQ(NodeHelper::GetEmptyNodeSlot(*node), first);
    RunFrames(1);  // memory released
    EXPECT_FALSE(first->isFull());
    // The red item is briefly in both slots until the third gives it up. The second slot is not
    // touched here since it no longer exists in the AnAncestor case; Contents still prints a dot
    // for it.
    first->AddItem(third->GetItem());  // the slots' links still work
    third->RemoveItem();
    EXPECT_EQ(BoardBuilder::Contents(node), "R..");
    // Releases this round's node and its remaining links before the next way is tried, so a bad
    // pointer shows up in the round that caused it.
    engine::Destroy(node->gameObject());
    RunFrames(1);
  }
}

TEST_F(NodeModelTest, SlotsReleasedBeforeTheirItemOrAfterItLeaveNothingBehind) {
  for (bool slotFirst : {true, false}) {
    SCOPED_TRACE(slotFirst);
    Node* node = board->MakeNode("R");
    NodeSlot* slot = BoardBuilder::Slot(node, 0);
    // The item lives apart from the slot, so either can be released first.
    NodeItem* item = engine::GameObject::Create("Loose")->AddComponent<NodeItem>();
    NodeSlot* spare = engine::GameObject::Create("Spare")->AddComponent<NodeSlot>();
    spare->AddItem(item);
    // The loose item takes the place of the red one, so it is now held by both slot and spare.
    slot->ChangeItem(item);
    // Running a frame after each Destroy forces the two releases apart. With slotFirst, spare is
    // freed while the item lives, so the item must not reach back to it when it is destroyed later
    // and clears slot.
    engine::Destroy(slotFirst ? static_cast<engine::Object*>(spare->gameObject()) : item->gameObject());
    RunFrames(1);
    engine::Destroy(slotFirst ? static_cast<engine::Object*>(item->gameObject()) : spare->gameObject());
    RunFrames(1);
    EXPECT_FALSE(slot->isFull());
    engine::Destroy(node->gameObject());
    RunFrames(1);
  }
}

TEST_F(NodeModelTest, ADestroyedItemIsNotTakenAndASlotNeverAwakeLeavesItsNode) {
  Node* node = board->MakeNode("R.");
  NodeItem* gone = engine::GameObject::Create("Gone")->AddComponent<NodeItem>();
  // No frame runs before AddItem, so the pointer is still readable and the slot itself has to
  // refuse the destroyed item.
  engine::Destroy(gone->gameObject());
  BoardBuilder::Slot(node, 1)->AddItem(gone);
  EXPECT_FALSE(BoardBuilder::Slot(node, 1)->isFull());

  // Created inactive, so the slot added to it does not awake; it is tied to the node by hand
  // through Initialize and nodeSlots.
  auto* inactive = engine::GameObject::Create("Inactive", node->transform(), false);
  NodeSlot* sleeper = inactive->AddComponent<NodeSlot>();
  sleeper->Initialize(node);
  node->nodeSlots.push_back(sleeper);
  engine::Destroy(inactive);
  // The entry stays in the list, making three with the two original slots, but its handle reads
  // null at once, without a frame.
  ASSERT_EQ(node->NodeSlotsCount(), 3);
  EXPECT_EQ(node->nodeSlots[2].Get(), nullptr);
}

// Colours outside the enumeration share a code in the slots; the queries still tell them apart.
TEST_F(NodeModelTest, ColoursOutsideTheEnumerationAreToldApart) {
  // A threshold of 2 makes any pair a match, so 9, 12 and -3 would match if the queries relied on
  // the shared code alone.
  NodeHelper::MatchCount = 2;
  Node* node = board->MakeNode("RRR");
  Node* a = board->MakeNode("R");
  Node* b = board->MakeNode("R");
  const auto paint = [](Node* n, std::size_t i, int colour) {
    BoardBuilder::Item(n, i)->nodeItemType = static_cast<NodeItemType>(colour);
    // The slot reads the colour when the item comes in.
    NodeItem* item = BoardBuilder::Item(n, i);
    BoardBuilder::Slot(n, i)->RemoveItem();
    BoardBuilder::Slot(n, i)->AddItem(item);
  };
  paint(node, 0, 9);
  paint(node, 1, 12);
  paint(node, 2, -3);
  paint(a, 0, 9);
  paint(b, 0, 12);
  BoardBuilder::SetNeighbours(node, {a, b});
  EXPECT_FALSE(NodeHelper::IsItAnyMatchBool(*node));
  // Slot 0 has colour 9. Neighbour a has 9 and b has 12, so just one neighbour matches until b is
  // repainted below.
  EXPECT_FALSE(NodeHelper::IsMatchedMultipleNeighbourBool(*node, BoardBuilder::Slot(node, 0)));
  paint(b, 0, 9);
  EXPECT_TRUE(NodeHelper::IsMatchedMultipleNeighbourBool(*node, BoardBuilder::Slot(node, 0)));
  // The node now holds 9, 9 and -3, and the pair reaches the threshold of 2.
  paint(node, 1, 9);
  EXPECT_TRUE(NodeHelper::IsItAnyMatchBool(*node));
}

TEST_F(NodeModelTest, DestroyedSlotIsPassedOver) {
  Node* node = board->MakeNode("R.");
  // The slot's entry remains in the node and is still counted, but capacity looks at living slots:
  // the one left holds an item, so the node is full.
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
  // The true answer above reset the count, so asking again starts from zero.
  EXPECT_FALSE(item->IsVisitedCountReachCap());
  // One increase short of the cap. If the reset had left anything behind, this would reach it and
  // answer true.
  for (int i = 0; i < NodeItem::MaxVisitedCap - 1; ++i) item->IncreaseVisitedCount();
  EXPECT_FALSE(item->IsVisitedCountReachCap());
}

TEST_F(NodeModelTest, MultipleNeighbourCountsNodesNotItems) {
  struct Case {
    std::vector<const char*> neighbours;
    bool multiple;
  };
  // At least two neighbours must hold the slot's colour. Three reds in the single neighbour
  // "RRR.." count once, while one red each in "R...." and "GGGR." is enough.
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
    // Slot 1 is empty and so has no colour to look for; a null slot is likewise answered with
    // false.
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
  // One neighbour with room is enough to turn the answer, even next to a full one.
  BoardBuilder::SetNeighbours(node, {full, open});
  EXPECT_FALSE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
  BoardBuilder::SetNeighbours(node, {full});
  // The neighbour list still contains the destroyed node, which differs from having no neighbours
  // at all, where a full node answers true.
  engine::Destroy(full->gameObject());
  // A neighbour that is gone is not a full one.
  EXPECT_FALSE(NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node));
  Node* notFull = board->MakeNode("R.");
  // With no neighbours, the answer rests on the node's own empty slot.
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
  // A transfer acts when exactly one of the two slots is full, whichever side it is on; a switch
  // acts only when both are full.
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
    // Wrapped in std::string to compare the text; comparing two const char pointers would compare
    // addresses.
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
  // With source and target the same, putting the item in and then clearing the source would lose
  // it. None of the following calls could bring a lost item back, so one check at the end covers
  // them all.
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
  // Held through a Ref so that the test can ask later whether the item is still alive without
  // touching freed memory.
  engine::Ref<NodeItem> item = slot->GetItem();
  slot->DestroyItem();
  EXPECT_FALSE(slot->isFull());
  ASSERT_TRUE(item);  // the object stays under the slot until swept
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  // After 0.1 seconds the item must still be visible; at 0.3 seconds in total its scale must have
  // reached zero.
  RunFor(0.1f);
  EXPECT_GT(item->transform()->localScale().x, 0.0f);
  RunFor(0.2f);
  EXPECT_FLOAT_EQ(item->transform()->localScale().x, 0.0f);
  // Reaching zero scale does not destroy the item; it is still alive here.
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
  // The node has been destroyed but no frame has run, so it can still be passed in, and looking up
  // its slot already gives null.
  EXPECT_EQ(BoardBuilder::Slot(node, 1), nullptr);
}

}  // namespace
