#pragma once
// The board's prefabs (templates registered with engine::Prefabs) and the particle templates of the
// node effects:
//   "Node"            a node: NodeStatus, Node (colour table: the "ParticleColorData" asset), its
//                     pick-up box and its input parts (content::AddNodeInput); the holder's tray
//                     or the shelf is what it is seen standing on
//   "NodeSlot"        a slot: NodeSlot
//   "<Colour>Item"    one per colour (RedItem, BlueItem, GreenItem, YellowItem, PurpleItem,
//                     OrangeItem): a NodeItem of that colour drawn as a standing book: its cover
//                     (the spine faces the viewer) in the colour, cream pages showing on top, two
//                     light bands across the spine and the colour's symbol between them ("Symbol":
//                     a square, diamond, plus, cross, two bars or three dots); one shared material
//                     per colour and part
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
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Material.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

// Item boxes: thin along the node's row (X), standing up (Y), less deep (Z) than tall, so that
// the spine shows well under the camera's slant; slots stand 0.25 apart.
inline constexpr glm::vec3 kItemSize{0.2f, 0.66f, 0.36f};

// Draw layers (renderer sortingOrder): the board's furniture under everything that stands on it.
inline constexpr int kBoardLayer = 0;
inline constexpr int kBookLayer = 1;
// A node the player carries: over the books, padlocks and their labels.
inline constexpr int kCarriedLayer = 2;

inline constexpr const char* kNodePrefab = "Node";
inline constexpr const char* kNodeSlotPrefab = "NodeSlot";
inline constexpr const char* kCompletedParticle = "Completed";
inline constexpr const char* kPutTheBookParticle = "PutTheBook";
inline constexpr const char* kItemSymbolName = "Symbol";

// "RedItem" for Red, and so on; "" for None.
std::string ItemPrefabName(Main::Scripts::Sort::NodeItemType type);
// The six item colours, in enumeration order.
const std::vector<Main::Scripts::Sort::NodeItemType>& ItemColours();

// The colour an item of that colour is drawn in (white for None).
engine::Color ItemColour(Main::Scripts::Sort::NodeItemType type);
// One shared material per colour, made on first use.
const engine::MaterialPtr& ItemMaterial(Main::Scripts::Sort::NodeItemType type);
// How many bars draw the colour's symbol (0 for None): each colour's differs.
int ItemSymbolBars(Main::Scripts::Sort::NodeItemType type);
// The symbol as one character of the game's font ("" for None), for labels on the screen.
std::string ItemSymbolGlyph(Main::Scripts::Sort::NodeItemType type);
// The ink symbols are drawn in under the colour-blind palette.
engine::Color ColorBlindSymbolInk();
// Books in the colour-blind palette (symbols in black or white) or the usual one; every book
// changes at once. ItemColour follows it.
void SetColorBlindPalette(bool on);
bool ColorBlindPalette();
// In a game scene: books in the stored setting's palette, switched when the setting changes.
class ItemPaletteFollower : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscriptions _subscriptions;
};
// The lighter tint of the bands on a book's spine.
engine::Color BandColour(Main::Scripts::Sort::NodeItemType type);
// A plain box part: a child object with a box renderer of its own.
engine::GameObject* AddBoxPart(engine::Transform* parent, const std::string& name, const glm::vec3& size,
                               const glm::vec3& center, const engine::MaterialPtr& material, int layer,
                               bool castShadows = true);

// Registers every template above (again: the registrations are replaced). Safe to call more than once.
void RegisterBoardPrefabs();

// The particle pool's entries for the two node effects (a scene sets ParticlePool::particles, or
// appends these, before the pool wakes).
std::vector<Utilities::ParticleClass> BoardParticleClasses();

}  // namespace content
