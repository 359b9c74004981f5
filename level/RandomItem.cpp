/*
 * Draws the contents of a new node by choosing, item by item, between colours already on the board
 * and creatable colours missing from it. The board is first reduced to colours ordered by item
 * count. A chance from the level record then decides which side an item comes from, and on-board
 * picks go through a curve over that order. ColourCounts does the counting in fixed arrays, and
 * boards with too many colours fall back to GroupedItemList, so both must keep the same order for
 * the draws to agree.
 */
#include "level/RandomItem.h"

#include <algorithm>
#include <array>

#include "board/NodeHelper.h"
#include "common/TimeUtilities.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Main::Scripts::Sort::Randomizer {

namespace {
bool Contains(const RandomItem::TypeList& list, NodeItemType type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

// The board's colours and how many items each has, in GroupedItemList's order (largest first,
// equal counts in order of first appearance), without building the item lists: a new node's
// colours are drawn at every placement. Boards with more colours than it holds use the lists.
struct ColourCounts {
  static constexpr std::size_t kMax = 16;
  std::array<NodeItemType, kMax> type{};
  std::array<std::size_t, kMax> count{};
  std::size_t size = 0;
  bool overflow = false;

  // Empty references and empty slots are passed over. Counts of A 2, B 5, C 2 come out as B, A, C:
  // the strict comparison in the sort keeps A ahead of C.
  explicit ColourCounts(const RandomItem::NodeList& nodes) {
    for (const auto& ref : nodes) {
      const Node* node = ref.Get();
      if (!node) continue;
      for (const auto& slotRef : node->nodeSlots) {
        const NodeSlot* slot = slotRef.Get();
        const NodeItem* item = slot ? slot->GetItem() : nullptr;
        if (item) Add(item->nodeItemType);
      }
    }
    // Insertion sort: stable, as the lists' stable_sort.
    for (std::size_t i = 1; i < size; ++i)
      for (std::size_t j = i; j > 0 && count[j] > count[j - 1]; --j) {
        std::swap(count[j], count[j - 1]);
        std::swap(type[j], type[j - 1]);
      }
  }
  void Add(NodeItemType t) {
    for (std::size_t i = 0; i < size; ++i)
      if (type[i] == t) {
        ++count[i];
        return;
      }
    if (size == kMax) {
      // The item is dropped from the counts, so they are incomplete from here on. Callers test
      // overflow before using the arrays.
      overflow = true;
      return;
    }
    type[size] = t;
    count[size] = 1;
    ++size;
  }
};

// The colours on the board, first of each group, into `out` (its storage kept).
void OnBoardTypesInto(const RandomItem::NodeList& nodes, RandomItem::TypeList& out) {
  out.clear();
  const ColourCounts counts(nodes);
  if (counts.overflow) {
    for (const auto& group : RandomItem::GroupedItemList(nodes)) out.push_back(group.front()->nodeItemType);
    return;
  }
  out.insert(out.end(), counts.type.begin(), counts.type.begin() + static_cast<std::ptrdiff_t>(counts.size));
}

// Keeps the order and any repeats of `types`, so a colour listed twice there is twice as likely to
// be drawn by RandomItemTypeFromOffBoard.
void OffBoardTypesInto(const RandomItem::TypeList& types, const RandomItem::TypeList& typesOnBoard,
                       RandomItem::TypeList& out) {
  out.clear();
  for (auto t : types)
    if (!Contains(typesOnBoard, t)) out.push_back(t);
}

// Whether GetCantCreateTypes(itemData) holds `type`: one more of it would make a match.
bool CantCreate(const NodeItemData& itemData, NodeItemType type) {
  const auto n = std::count(itemData.items.begin(), itemData.items.end(), type);
  return n > 0 && n + 1 == NodeHelper::MatchCount;
}
}  // namespace

NodeItemData RandomItem::GetRandomNodeItemData(const NodeList& nodes, const LevelData& levelData) {
  NodeItemData data;
  GetRandomNodeItemDataInto(nodes, levelData, data);
  return data;
}

// Both colour lists are fixed before the loop: items drawn for this node do not count as on the
// board, so an off-board colour can be drawn more than once. A count of zero or less leaves `data`
// empty.
void RandomItem::GetRandomNodeItemDataInto(const NodeList& nodes, const LevelData& levelData, NodeItemData& data) {
  data.items.clear();
  // Kept between calls: a new node's colours are drawn at every placement.
  static TypeList onBoard, offBoard;
  OnBoardTypesInto(nodes, onBoard);
  OffBoardTypesInto(levelData.creatableItemTypes, onBoard, offBoard);
  const int count = engine::Random::Range(levelData.minItemCount, levelData.maxItemCount);
  if (count > 0) data.items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int p = engine::Random::Range(0, 100);
    NodeItemType type;
    // An empty board forces an off-board colour, and an empty off-board list forces an on-board
    // one; the chance matters only when both have entries. A chance of 30 lets p from 0 to 29
    // through, and a chance of 0 lets none through.
    if (onBoard.empty() || (!offBoard.empty() && levelData.DifferentColorChance() > static_cast<float>(p))) {
      // The lists do not change during the loop, so this can only happen on the first pass and the
      // node stays empty.
      if (offBoard.empty()) {
        engine::Debug::LogError("RandomItem: the board is empty and the level has no colour to create");
        break;
      }
      type = RandomItemTypeFromOffBoard(offBoard);
    } else {
      // The board has at least one colour here, so the pick has a group to choose from. The counts
      // are of the board alone, without this node's items.
      type = GetRandomMaterialWithCountRatio(nodes, levelData.Curve());
    }
    // A fifth of a colour would clear in the holder; the node ends short instead.
    if (CantCreate(data, type)) break;
    data.items.push_back(type);
  }
}

std::pair<RandomItem::TypeList, RandomItem::TypeList> RandomItem::GetAllTypes(const NodeList& nodes,
                                                                              const LevelData& levelData) {
  // The on-board list comes first because the off-board one is worked out against it. It may hold
  // colours the level cannot create.
  TypeList onBoard = GetOnBoardTypes(nodes);
  TypeList offBoard = GetOffBoardTypes(levelData.creatableItemTypes, onBoard);
  return {std::move(onBoard), std::move(offBoard)};
}

RandomItem::TypeList RandomItem::GetOnBoardTypes(const NodeList& nodes) {
  TypeList out;
  OnBoardTypesInto(nodes, out);
  return out;
}

RandomItem::TypeList RandomItem::GetOffBoardTypes(const TypeList& types, const TypeList& typesOnBoard) {
  TypeList out;
  OffBoardTypesInto(types, typesOnBoard, out);
  return out;
}

// A group is made with its first item, so front() is valid on every group. The pointers are
// borrowed from the nodes and last only as long as those items.
std::vector<std::vector<NodeItem*>> RandomItem::GroupedItemList(const NodeList& nodes) {
  std::vector<std::vector<NodeItem*>> groups;
  for (const auto& ref : nodes) {
    const Node* node = ref.Get();
    if (!node) continue;
    for (NodeItem* item : NodeHelper::GetAllNodeItems(*node)) {
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const auto& g) { return g.front()->nodeItemType == item->nodeItemType; });
      if (it == groups.end())
        groups.push_back({item});
      else
        it->push_back(item);
    }
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return groups;
}

namespace {
// The rank drawn among k > 0 groups, largest first.
std::size_t DrawRank(int k, const engine::AnimationCurve* animationCurve) {
  const int r = engine::Random::Range(0, k);
  const float t = MathHelpers::Map(static_cast<float>(r), 0.0f, static_cast<float>(k), 0.0f, 1.0f);
  const float e = animationCurve ? animationCurve->Evaluate(t) : t;
  int index = static_cast<int>(MathHelpers::Map(e, 0.0f, 1.0f, 0.0f, static_cast<float>(k)));
  // A curve at 1 would index one past the last group.
  return static_cast<std::size_t>(std::clamp(index, 0, k - 1));
}
}  // namespace

NodeItemType RandomItem::GetRandomMaterialWithCountRatio(const NodeList& nodes,
                                                         const engine::AnimationCurve* animationCurve) {
  const ColourCounts counts(nodes);
  if (counts.overflow) return GroupedTypeWithCountRatio(nodes, animationCurve);
  if (counts.size == 0) {
    engine::Debug::LogError("RandomItem: no colour on the board to pick from");
    return NodeItemType::None;
  }
  return counts.type[DrawRank(static_cast<int>(counts.size), animationCurve)];
}

// Reached only after an overflow, so there are more than kMax groups and the rank drawn is valid.
// A call with an empty board would break DrawRank's precondition.
NodeItemType RandomItem::GroupedTypeWithCountRatio(const NodeList& nodes, const engine::AnimationCurve* animationCurve) {
  const auto groups = GroupedItemList(nodes);
  return groups[DrawRank(static_cast<int>(groups.size()), animationCurve)].front()->nodeItemType;
}

NodeItemType RandomItem::RandomItemTypeFromOffBoard(const TypeList& types) {
  if (types.empty()) {
    engine::Debug::LogError("RandomItem: no off-board colour to draw");
    return NodeItemType::None;
  }
  // Relies on Range leaving out its upper end; size() itself would index past the last colour.
  return types[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(types.size())))];
}

// `seen` and `counts` run in parallel, one entry per distinct colour. If MatchCount were 4, items
// A, A, A, B would give only A. A colour already at or above MatchCount is not listed, since the
// test is for exactly one short.
RandomItem::TypeList RandomItem::GetCantCreateTypes(const NodeItemData& itemData) {
  TypeList seen;
  std::vector<int> counts;
  for (auto t : itemData.items) {
    auto it = std::find(seen.begin(), seen.end(), t);
    if (it == seen.end()) {
      seen.push_back(t);
      counts.push_back(1);
    } else {
      ++counts[static_cast<std::size_t>(it - seen.begin())];
    }
  }
  TypeList out;
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (counts[i] + 1 == NodeHelper::MatchCount) out.push_back(seen[i]);
  return out;
}

}  // namespace Main::Scripts::Sort::Randomizer
