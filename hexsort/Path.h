#pragma once
// A found sequence of item moves. A switch is recorded as two consecutive moves.
#include <cstdint>
#include <memory>
#include <vector>

#include "hexsort/NodeData.h"

namespace Main::Scripts::CairnSortAlgorithm {

using Scripts::Item::Data::ItemType;
using Scripts::Node::Data::NodeDataPtr;
using Scripts::Node::Slot::NodeSlotPtr;

class SubPath {
 public:
  NodeDataPtr fromNodeData;
  NodeDataPtr targetNodeData;
  ItemType selectedItemData = ItemType::None;
  NodeSlotPtr targetNodeSlot;
  std::int32_t subPathScore = 0;
  bool isSwitch = false;
  // The slot the item leaves (the play step moves the item sitting there).
  NodeSlotPtr fromNodeSlot;
};

using SubPathPtr = std::shared_ptr<SubPath>;

class Path {
 public:
  std::vector<SubPathPtr> subPathList;

  // Appends unless that very move is already listed.
  void AddSubPathToList(const SubPathPtr& subPath);
  const std::vector<SubPathPtr>& GetSubPathList() const { return subPathList; }
  std::int32_t GetPathScore() const;
};

class SubPathScore {
 public:
  static constexpr std::int32_t MatchPoint = 5;
  static constexpr std::int32_t PureStackPoint = 4;
  static constexpr std::int32_t EmptyPoint = 3;
  static constexpr std::int32_t SwitchPoint = 2;
  static constexpr std::int32_t TransferPoint = 1;

  // A node after a move: a match 5, one colour 4, no item 3, otherwise 1 (transfer) or 2 (switch).
  static std::int32_t CalculateScoreForTransfer(const Scripts::Node::Data::NodeData& nodeData);
  static std::int32_t CalculateScoreForSwitch(const Scripts::Node::Data::NodeData& nodeData);
};

}  // namespace Main::Scripts::CairnSortAlgorithm
