#include "level/RandomItem.h"

#include <algorithm>

#include "board/NodeHelper.h"
#include "common/TimeUtilities.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Main::Scripts::Sort::Randomizer {

namespace {
bool Contains(const RandomItem::TypeList& list, NodeItemType type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}
}  // namespace

NodeItemData RandomItem::GetRandomNodeItemData(const NodeList& nodes, const LevelData& levelData) {
  NodeItemData data;
  const auto [onBoard, offBoard] = GetAllTypes(nodes, levelData);
  const int count = engine::Random::Range(levelData.minItemCount, levelData.maxItemCount);
  for (int i = 0; i < count; ++i) {
    const int p = engine::Random::Range(0, 100);
    NodeItemType type;
    if (onBoard.empty() || (!offBoard.empty() && levelData.DifferentColorChance() > static_cast<float>(p))) {
      if (offBoard.empty()) {
        engine::Debug::LogError("RandomItem: the board is empty and the level has no colour to create");
        break;
      }
      type = RandomItemTypeFromOffBoard(offBoard);
    } else {
      type = GetRandomMaterialWithCountRatio(nodes, levelData.Curve());
    }
    // A fifth of a colour would clear in the holder; the node ends short instead.
    if (Contains(GetCantCreateTypes(data), type)) break;
    data.items.push_back(type);
  }
  return data;
}

std::pair<RandomItem::TypeList, RandomItem::TypeList> RandomItem::GetAllTypes(const NodeList& nodes,
                                                                              const LevelData& levelData) {
  TypeList onBoard = GetOnBoardTypes(nodes);
  TypeList offBoard = GetOffBoardTypes(levelData.creatableItemTypes, onBoard);
  return {std::move(onBoard), std::move(offBoard)};
}

RandomItem::TypeList RandomItem::GetOnBoardTypes(const NodeList& nodes) {
  TypeList out;
  for (const auto& group : GroupedItemList(nodes)) out.push_back(group.front()->nodeItemType);
  return out;
}

RandomItem::TypeList RandomItem::GetOffBoardTypes(const TypeList& types, const TypeList& typesOnBoard) {
  TypeList out;
  for (auto t : types)
    if (!Contains(typesOnBoard, t)) out.push_back(t);
  return out;
}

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

NodeItemType RandomItem::GetRandomMaterialWithCountRatio(const NodeList& nodes,
                                                         const engine::AnimationCurve* animationCurve) {
  const auto groups = GroupedItemList(nodes);
  const int k = static_cast<int>(groups.size());
  if (k == 0) {
    engine::Debug::LogError("RandomItem: no colour on the board to pick from");
    return NodeItemType::None;
  }
  const int r = engine::Random::Range(0, k);
  const float t = MathHelpers::Map(static_cast<float>(r), 0.0f, static_cast<float>(k), 0.0f, 1.0f);
  const float e = animationCurve ? animationCurve->Evaluate(t) : t;
  int index = static_cast<int>(MathHelpers::Map(e, 0.0f, 1.0f, 0.0f, static_cast<float>(k)));
  // A curve at 1 would index one past the last group.
  index = std::clamp(index, 0, k - 1);
  return groups[static_cast<std::size_t>(index)].front()->nodeItemType;
}

NodeItemType RandomItem::RandomItemTypeFromOffBoard(const TypeList& types) {
  if (types.empty()) {
    engine::Debug::LogError("RandomItem: no off-board colour to draw");
    return NodeItemType::None;
  }
  return types[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(types.size())))];
}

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
