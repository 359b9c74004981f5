#pragma once
#include <cstdint>

namespace Main::Scripts::Sort {

class Node;
class NodeSlot;

// Scores of a trial move, judged on the receiving node with the moved item in it.
class SubPathScore {
 public:
  static constexpr std::int32_t TransferPoint = 1;
  static constexpr std::int32_t MultipleNeighbourMatchedPoint = 3;
  static constexpr std::int32_t FullMatchPoint = 6;

  static std::int32_t CalculateScoreForTransfer(const Node& node);
  // `nodeSlot` set: the colour is held by two or more neighbours of the judged node.
  static std::int32_t CalculateScoreForTransfer(const Node& node, const NodeSlot* nodeSlot);
};

}  // namespace Main::Scripts::Sort
