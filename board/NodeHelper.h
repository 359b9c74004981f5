#pragma once
// Queries and model moves on nodes. Every loop runs over a node's slots in slot order and reads the
// current slot references (nothing is cached), so the answers follow the search's trial moves.
// A slot whose object no longer exists is passed over, as if it were not in the list: it is
// neither full nor a place an item can go.
#include <cstdint>
#include <vector>

#include "board/Node.h"
#include "board/NodeItemType.h"

namespace Main::Scripts::Sort {

class NodeHelper {
 public:
  // Items of one colour in one node that clear; the search component sets it on its first frame.
  static inline std::int32_t MatchCount = 5;

  static std::vector<NodeItem*> GetAllNodeItems(const Node& node);
  // The same list written into `out` (its storage reused).
  static void GetAllNodeItems(const Node& node, std::vector<NodeItem*>& out);
  static NodeSlot* GetEmptyNodeSlot(const Node& node);
  static bool IsAnyEmptyNodeSlotBool(const Node& node);
  static bool IsAllSlotsEmptyBool(const Node& node);
  static bool IsCapacityFullBool(const Node& node);
  static std::vector<NodeItemType> GetAllDifferentNodeItemTypes(const Node& node);
  static bool IsItAnyMatchBool(const Node& node);
  static std::vector<NodeSlot*> GetMatchedNodeSlots(const Node& node);
  static bool IsCapacityFullAndFullMatchBool(const Node& node);
  static bool IsCapacityFullAndHaveMatchBool(const Node& node);
  // A neighbour whose object is gone counts as not full.
  static bool IsCapacityFullAndNeighbourCapacityFullBool(const Node& node);
  static bool IsMatchedMultipleNeighbourBool(const Node& node, const NodeSlot* nodeSlot);

  // Model moves: slot references only; callers move the scene objects. A transfer goes from the
  // full slot to the empty one and never onto a slot that holds an item (answers false then).
  static bool TransferNodeSlotNodeItem(NodeSlot* fromSlot, NodeSlot* targetSlot);
  static void SwitchNodeSlotNodeItem(NodeSlot* fromSlot, NodeSlot* targetSlot);

  // Counts the moves made on the board (transfers and switches), so that the search can tell
  // whether the board changed under a pass.
  static inline std::uint64_t BoardMoveCount = 0;

  static void ResetStatics_() {
    MatchCount = 5;
    BoardMoveCount = 0;
  }
};

}  // namespace Main::Scripts::Sort
