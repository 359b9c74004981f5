#pragma once
// The board's prefabs (templates registered with engine::Prefabs) and the particle templates of the
// node effects:
//   "Node"            a node: NodeStatus, Node (colour table: the "ParticleColorData" asset), a
//                     thin base, its pick-up box and its input parts (content::AddNodeInput)
//   "NodeSlot"        a slot: NodeSlot
//   "<Colour>Item"    one per colour (RedItem, BlueItem, GreenItem, YellowItem, PurpleItem,
//                     OrangeItem): a NodeItem of that colour drawn as a book-like box, one shared
//                     material per colour
//   "Completed"       the clear effect: a burst, tinted per colour by the node
//   "PutTheBook"      the placement effect: a small puff above the middle item
// The pool tags are the template names (the node supply takes "Node", "NodeSlot" and the
// "<Colour>Item" tags; the nodes spawn "Completed" and "PutTheBook").
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeItemType.h"
#include "common/ParticlePool.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"

namespace content {

// Item boxes: thin along the node's row (X), standing up (Y), deep (Z); slots stand 0.25 apart.
inline constexpr glm::vec3 kItemSize{0.2f, 0.6f, 0.45f};
inline constexpr float kNodeBaseHeight = 0.05f;

inline constexpr const char* kNodePrefab = "Node";
inline constexpr const char* kNodeSlotPrefab = "NodeSlot";
inline constexpr const char* kCompletedParticle = "Completed";
inline constexpr const char* kPutTheBookParticle = "PutTheBook";

// "RedItem" for Red, and so on; "" for None.
std::string ItemPrefabName(Main::Scripts::Sort::NodeItemType type);
// The six item colours, in enumeration order.
const std::vector<Main::Scripts::Sort::NodeItemType>& ItemColours();

// The colour an item of that colour is drawn in (white for None).
engine::Color ItemColour(Main::Scripts::Sort::NodeItemType type);
// One shared material per colour, made on first use.
const engine::MaterialPtr& ItemMaterial(Main::Scripts::Sort::NodeItemType type);

// Registers every template above (again: the registrations are replaced). Safe to call more than once.
void RegisterBoardPrefabs();

// The particle pool's entries for the two node effects (a scene sets ParticlePool::particles, or
// appends these, before the pool wakes).
std::vector<Utilities::ParticleClass> BoardParticleClasses();

}  // namespace content
