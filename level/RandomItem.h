#pragma once
// Invents the colours of a new node from the board and the level record.
#include <utility>
#include <vector>

#include "board/Node.h"
#include "board/NodeItem.h"
#include "board/NodeItemData.h"
#include "board/NodeItemType.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationCurve.h"
#include "level/LevelData.h"

namespace Main::Scripts::Sort::Randomizer {

class RandomItem {
 public:
  using NodeList = std::vector<engine::Ref<Node>>;
  using TypeList = std::vector<NodeItemType>;

  static NodeItemData GetRandomNodeItemData(const NodeList& nodes, const LevelData& levelData);
  // The same draw written into `out` (its storage reused: the holders' next contents are drawn at
  // every refill).
  static void GetRandomNodeItemDataInto(const NodeList& nodes, const LevelData& levelData, NodeItemData& out);
  // (on-board colours, off-board colours)
  static std::pair<TypeList, TypeList> GetAllTypes(const NodeList& nodes, const LevelData& levelData);
  static TypeList GetOnBoardTypes(const NodeList& nodes);
  static TypeList GetOffBoardTypes(const TypeList& types, const TypeList& typesOnBoard);
  // Largest group first; equal sizes keep the order in which the colours first appear.
  static std::vector<std::vector<NodeItem*>> GroupedItemList(const NodeList& nodes);
  // Without a curve the rank is drawn straight; a curve reaching 1 picks the rarest colour.
  static NodeItemType GetRandomMaterialWithCountRatio(const NodeList& nodes, const engine::AnimationCurve* animationCurve);
  static NodeItemType RandomItemTypeFromOffBoard(const TypeList& types);
  static TypeList GetCantCreateTypes(const NodeItemData& itemData);

 private:
  // GetRandomMaterialWithCountRatio over the item lists, for boards of very many colours.
  static NodeItemType GroupedTypeWithCountRatio(const NodeList& nodes, const engine::AnimationCurve* animationCurve);
};

}  // namespace Main::Scripts::Sort::Randomizer
