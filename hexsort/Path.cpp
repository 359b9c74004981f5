/*
 * Collects the moves of a sequence and adds up their stored scores, and rates a node's state after
 * a move.
 */
#include "hexsort/Path.h"

#include <algorithm>

#include "hexsort/NodeSlotHelpers.h"

namespace Main::Scripts::CairnSortAlgorithm {

using Scripts::Node::Slot::NodeSlotHelpers;

void Path::AddSubPathToList(const SubPathPtr& subPath) {
  // The comparison is by pointer, so an equal move held in another SubPath object is still
  // appended.
  if (std::find(subPathList.begin(), subPathList.end(), subPath) == subPathList.end()) subPathList.push_back(subPath);
}

std::int32_t Path::GetPathScore() const {
  std::int32_t sum = 0;
  for (const auto& s : subPathList) sum += s->subPathScore;
  return sum;
}

namespace {
std::int32_t Score(const Scripts::Node::Data::NodeData& d, std::int32_t otherwise) {
  const auto& slots = *d.nodeSlotData;
  // The order matters because the states overlap: a single group that has reached
  // matchableCapacity is also one colour, yet must score 5, not 4.
  if (NodeSlotHelpers::IsEnoughForMatch(slots)) return SubPathScore::MatchPoint;
  if (NodeSlotHelpers::IsSingleSlotGroup(slots)) return SubPathScore::PureStackPoint;
  if (NodeSlotHelpers::IsEmpty(slots)) return SubPathScore::EmptyPoint;
  return otherwise;
}
}  // namespace

std::int32_t SubPathScore::CalculateScoreForTransfer(const Scripts::Node::Data::NodeData& nodeData) {
  return Score(nodeData, TransferPoint);
}

std::int32_t SubPathScore::CalculateScoreForSwitch(const Scripts::Node::Data::NodeData& nodeData) {
  return Score(nodeData, SwitchPoint);
}

}  // namespace Main::Scripts::CairnSortAlgorithm
