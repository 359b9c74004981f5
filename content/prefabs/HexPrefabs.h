#pragma once
// The hex board's templates (registered with engine::Prefabs):
//   "HexTile"        a cell: GridCell, GridCellCollider and its flat box collider on the cell
//                    layer, drawn as a flat hexagon with a darker rim
//   "HexNode"        a node: Node with its animation, collider, cell and slot handlers; a smaller
//                    raised hexagon under a model holder that also carries the anchors
//   "HexSlot"        a slot anchor (pool tag "slotTransform"): a dark mark where an item stands
//   "Hex<Colour>"    one per colour (HexRed, ...): an Item drawn as a small upright block
// and the pool entries that lend items by colour name and anchors by "slotTransform".
#include <string>
#include <vector>

#include "common/GenericObjectPool.h"
#include "engine/render/Color.h"
#include "hexsort/ItemType.h"

namespace engine {
class GameObject;
class Transform;
class Material;
}  // namespace engine

namespace content {

inline constexpr int kHexNodeLayer = 12;
inline constexpr int kHexCellLayer = 13;
inline constexpr int kHexTrayLayer = 14;  // the tray under the waiting nodes: the held node's home
inline constexpr const char* kHexNodeLayerName = "HexNode";
inline constexpr const char* kHexCellLayerName = "HexCell";
inline constexpr const char* kHexTrayLayerName = "HexTray";

inline constexpr const char* kHexTilePrefab = "HexTile";
inline constexpr const char* kHexNodePrefab = "HexNode";
inline constexpr const char* kHexSlotPrefab = "HexSlot";

// Slots stand this far apart along the node's row; the row is centred on the node for five slots.
inline constexpr float kHexSlotOffset = 0.15f;
// An item's block: width along the node's row, height, depth.
inline constexpr float kHexItemWidth = 0.11f;
inline constexpr float kHexItemHeight = 0.2f;
inline constexpr float kHexItemDepth = 0.3f;
// The corner radius of a cell's hexagon (pointy top: rows run along x).
inline constexpr float kHexCellRadius = 0.47f;

std::string HexItemPrefabName(Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data::ItemType type);
const std::vector<Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data::ItemType>& HexItemColours();

void RegisterHexLayers();
void RegisterHexPrefabs();
std::vector<Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<>> HexObjectPools();
std::vector<Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<engine::Component>> HexScriptPools();

// A flat pointy-top hexagon of corner radius `radius` lying in the parent's XZ plane at height `y`.
engine::GameObject* AddHexagon(engine::Transform* parent, const std::string& name, float radius, float y,
                               const engine::Color& color);

}  // namespace content
