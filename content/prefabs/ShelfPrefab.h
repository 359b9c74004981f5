#pragma once
// The shelf template and the node's input parts, with the physics layers they are found on.
//
//   content::ShelfParams p;
//   p.capacity = 6; p.isLocked = true; p.score = 30;
//   p.triggers = {{{0, 0, 0}, {3.5f, 0.6f, 0.4f}}, {{0, 0, 0}, {0.4f, 0.6f, 2.5f}}};
//   Shelf* shelf = content::BuildShelf(p, shelfManager->transform());
//
// A shelf object carries the physics body, its surface box (what the node casts hit), the Shelf and
// its ShelfNeighbourHandler; children: "Surface" (the renderer whose material shows the hover
// state), "PlaceTransform" (where the node's origin sits, so that its row of slots is centred),
// "Triggers" (inactive; one trigger box per entry of `triggers`, on the "Ignore Raycast" layer) and
// "Lock" (the lock visual, with the world-space label "ScoreText"); and parts that are only seen:
// "Edge" (the front lip) and "NeighbourHint" (inactive; see content::NeighbourHint).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeItemData.h"
#include "board/ShelfMaterialDataSo.h"
#include "board/SphereCastData.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Main::Scripts::Sort::Shelf {
class Shelf;
}
namespace Main::Scripts::Input {
class InputRaycaster;
}

namespace content {

// Physics layers of the board, named by RegisterBoardLayers().
inline constexpr int kNodeLayer = 6;
inline constexpr int kShelfLayer = 7;
inline constexpr const char* kNodeLayerName = "Node";
inline constexpr const char* kShelfLayerName = "Shelf";
void RegisterBoardLayers();

inline constexpr const char* kShelfPrefab = "Shelf";
// The shelf's child lit while a neighbouring shelf is hovered by a dragged node.
inline constexpr const char* kNeighbourHintName = "NeighbourHint";
// The shelf's child holding one mark per place ("SlotMark"), its capacity drawn on the board.
inline constexpr const char* kSlotMarksName = "SlotMarks";
inline constexpr const char* kShelfMaterialsAsset = "ShelfMaterials";
// A node's slots stand this far apart along its row (X).
inline constexpr float kSlotSpacing = 0.25f;

// One neighbour trigger volume, in the shelf's local space.
struct ShelfTrigger {
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

struct ShelfParams {
  std::string name = "Shelf";
  glm::vec3 position{0.0f};  // local to the parent
  std::int32_t capacity = 5;
  bool isLocked = false;
  bool isTutorialLock = false;
  std::int32_t score = 0;
  bool isWithNode = false;
  Main::Scripts::Sort::NodeItemData itemData;
  // Which shelves become neighbours: those whose shelves (or triggers) these boxes overlap.
  std::vector<ShelfTrigger> triggers;
  // The surface box, centred on the shelf with its top at y = 0.
  glm::vec3 size{2.4f, 0.2f, 1.2f};
  // Null: the "ShelfMaterials" asset (loaded once).
  std::shared_ptr<Main::Scripts::Sort::Shelf::ShelfMaterialDataSo> materials;
};

// A shelf under `parent` (null: the scene root). The object is activated once every authored field
// is set, so its Awake and OnEnable see them.
Main::Scripts::Sort::Shelf::Shelf* BuildShelf(const ShelfParams& params, engine::Transform* parent = nullptr);

// The "ShelfMaterials" asset, loaded on first use and kept for the process.
const std::shared_ptr<Main::Scripts::Sort::Shelf::ShelfMaterialDataSo>& ShelfMaterials();

// Registers "Shelf" (a default shelf: capacity 5, unlocked, the usual cross of triggers).
void RegisterShelfPrefab();

// The cross of trigger boxes the authored boards use: neighbours left, right, ahead and behind.
std::vector<ShelfTrigger> CrossTriggers();

// The input parts of a node: a physics body, the pick-up layer, the press detector, movement, pin
// handler, casts (from a "RayOrigin" child above the middle of the row, straight down onto the
// "Shelf" layer), shelf hover and the collider size handler. Call it on a node object that has its
// NodeStatus, Node and BoxCollider already (the "Node" template).
struct NodeInputParams {
  glm::vec3 rayOrigin{0.5f, 0.5f, 0.0f};
  float pinRadius = 0.3f;
  float hoverRadius = 0.3f;
  float maxDistance = 4.0f;
};
void AddNodeInput(engine::GameObject* node, const NodeInputParams& params = {});

// The scene's pointer ray onto the "Node" layer (the InputRaycaster that hands pressed nodes to the
// InputHandler), on `go`.
Main::Scripts::Input::InputRaycaster* AddPointerRaycaster(engine::GameObject* go);

}  // namespace content
