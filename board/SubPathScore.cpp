/*
 * Scores a trial move two ways: without a slot argument it is 6 or 1, with one the points add up.
 */
#include "board/SubPathScore.h"

#include "board/NodeHelper.h"

namespace Main::Scripts::Sort {

std::int32_t SubPathScore::CalculateScoreForTransfer(const Node& node) {
  return NodeHelper::IsItAnyMatchBool(node) ? FullMatchPoint : TransferPoint;
}

std::int32_t SubPathScore::CalculateScoreForTransfer(const Node& node, const NodeSlot* nodeSlot) {
  std::int32_t score = TransferPoint;
  // Added to the base: 7 for a full match, 4 for a slot alone, 10 for both.
  if (NodeHelper::IsItAnyMatchBool(node)) score += FullMatchPoint;
  if (nodeSlot) score += MultipleNeighbourMatchedPoint;
  return score;
}

}  // namespace Main::Scripts::Sort
