/*
 * Builds the hex game's tiles, nodes, slots and items in code and registers a builder for each
 * under its prefab name. Builders that wire components together create the object inactive, assign
 * the references, and activate it last, so nothing becomes active half connected. Flat surfaces
 * share materials cached by name, while items borrow the board game's colour materials. The pool
 * lists at the end refer to the same prefab names that RegisterHexPrefabs registers, so names and
 * colours have to stay in step between them.
 */
#include "content/prefabs/HexPrefabs.h"

#include <array>
#include <map>
#include <cmath>

#include "content/prefabs/BoardPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "hexsort/GridCell.h"
#include "hexsort/Item.h"
#include "hexsort/Node.h"
#include "hexsort/NodeSlotHandler.h"

namespace content {

namespace hex = Main::Scripts::CairnSortAlgorithm;
using hex::Scripts::Item::Data::ItemType;

namespace {

constexpr engine::Color kCellTop{0.86f, 0.80f, 0.70f, 1.0f};
constexpr engine::Color kCellRim{0.55f, 0.47f, 0.40f, 1.0f};
constexpr engine::Color kNodeTop{0.36f, 0.30f, 0.38f, 1.0f};
constexpr engine::Color kSlotMark{0.22f, 0.18f, 0.24f, 1.0f};
constexpr glm::vec3 kItemSize{kHexItemWidth, kHexItemHeight, kHexItemDepth};
constexpr float kNodeHeight = 0.06f;

// One shared material per name.
engine::MaterialPtr Shared(const std::string& name, const engine::Color& color) {
  // The cache lasts for the whole run and is keyed by name alone: the colour counts only on the
  // first request, and a later call with the same name gets the existing material whatever colour
  // it passes.
  static std::map<std::string, engine::MaterialPtr> materials;
  auto& m = materials[name];
  if (!m) m = engine::Material::Create(name, color);
  return m;
}

// The cell component needs a pointer to its collider component, so that one is added first and the
// tile is activated only after the pointer is set.
engine::GameObject* BuildTile(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kHexTilePrefab, parent, false);
  go->layer = kHexCellLayer;
  // The rim is 0.03 larger in radius and the top lies 0.004 higher, so the rim shows as a border
  // and the two faces do not share a plane.
  AddHexagon(go->transform(), "Rim", kHexCellRadius + 0.03f, 0.0f, kCellRim);
  AddHexagon(go->transform(), "Top", kHexCellRadius, 0.004f, kCellTop);
  auto* box = go->AddComponent<engine::BoxCollider>();
  // With a height of 0.06 centred at -0.03, the box spans -0.06 to 0, so its upper face is level
  // with the tile's origin.
  box->size = {0.84f, 0.06f, 0.72f};
  box->center = {0.0f, -0.03f, 0.0f};
  auto* cellCollider = go->AddComponent<hex::Scripts::Grid::Base::GridCellCollider>();
  go->AddComponentWith<hex::Scripts::Grid::Base::GridCell>(
      [&](hex::Scripts::Grid::Base::GridCell& c) { c.gridCellCollider = cellCollider; });
  go->SetActive(true);
  return go;
}

// Node is added last because it takes pointers to the four handlers created before it. The visible
// parts hang under "Model", which the animation handler receives, while the collider sits on the
// root and so does not follow when only the model moves.
engine::GameObject* BuildNode(engine::Transform* parent) {
  namespace base = hex::Scripts::Node::Base;
  auto* go = engine::GameObject::Create(kHexNodePrefab, parent, false);
  go->layer = kHexNodeLayer;
  auto* model = engine::GameObject::Create("Model", go->transform());
  AddHexagon(model->transform(), "Base", 0.40f, kNodeHeight, kNodeTop);
  auto* slots = engine::GameObject::Create("Slots", model->transform());
  auto* start = engine::GameObject::Create("Start", model->transform());
  // The start lies two slot offsets left of centre, so counting in steps of kHexSlotOffset the
  // third position falls on x = 0. The extra 0.002 lifts it just clear of the base hexagon.
  start->transform()->SetLocalPosition({-2.0f * kHexSlotOffset, kNodeHeight + 0.002f, 0.0f});
  auto* box = go->AddComponent<engine::BoxCollider>();
  // Centred at half its height, the box reaches from the node's origin up to 0.3, well above the
  // base at 0.06, so it also covers the space over the slots.
  box->size = {0.8f, 0.3f, 0.66f};
  box->center = {0.0f, 0.15f, 0.0f};
  auto* anim = go->AddComponentWith<base::NodeAnimationHandler>(
      [&](base::NodeAnimationHandler& a) { a.modelHolder = model->transform(); });
  auto* nodeCollider = go->AddComponent<base::NodeCollider>();
  auto* cellHandler = go->AddComponent<base::NodeGridCellHandler>();
  auto* slotHandler = go->AddComponentWith<base::NodeSlotHandler>([&](base::NodeSlotHandler& s) {
    s.transformParent = slots->transform();
    s.startTransform = start->transform();
    s.offset = kHexSlotOffset;
  });
  go->AddComponentWith<base::Node>([&](base::Node& n) {
    n.animationHandler = anim;
    n.nodeCollider = nodeCollider;
    n.cellHandler = cellHandler;
    n.slotHandler = slotHandler;
  });
  go->SetActive(true);
  return go;
}

// No references need wiring here, so the inactive step is left out. The mark is a child so that
// the quarter turn laying its quad flat does not tilt the slot itself; the quad's second dimension
// is therefore the item's depth.
engine::GameObject* BuildSlot(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kHexSlotPrefab, parent);
  auto* mark = engine::GameObject::Create("Mark", go->transform());
  mark->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto* q = mark->AddComponent<engine::QuadRenderer>();
  q->size = {kItemSize.x, kItemSize.z};
  q->SetSharedMaterial(Shared("HexSlotMark", kSlotMark));
  return go;
}

// The material is chosen by casting the hex type's number to the board's NodeItemType, so both
// enums must give a colour the same value; numbers outside the six colours get the plain white
// material. Because the material is the board's own, SetColorBlindPalette recolours these items
// too.
engine::GameObject* BuildItem(ItemType type, engine::Transform* parent) {
  auto* go = engine::GameObject::Create(HexItemPrefabName(type), parent, false);
  auto* anim = go->AddComponent<hex::Scripts::Item::Base::ItemAnimationHandler>();
  go->AddComponentWith<hex::Scripts::Item::Base::Item>([&](hex::Scripts::Item::Base::Item& item) {
    item.animationHandler = anim;
    item.itemData = type;
  });
  auto* r = go->AddComponent<engine::BoxRenderer>();
  r->size = kItemSize;
  // Raising the box by half its height puts its underside on the item's origin.
  r->center = {0.0f, kItemSize.y * 0.5f, 0.0f};
  // The board's item colours, so a colour reads the same in both games.
  r->SetSharedMaterial(ItemMaterial(static_cast<Main::Scripts::Sort::NodeItemType>(static_cast<int>(type))));
  go->SetActive(true);
  return go;
}

}  // namespace

// The prefix keeps these names apart from the board's item prefabs. Registration, building and the
// pools all take the name from here.
std::string HexItemPrefabName(ItemType type) { return "Hex" + hex::Scripts::Item::Data::ItemTypeName(type); }

// Both prefab registration and the item pools loop over this list, so a colour added here gets
// both, and one left out gets neither.
const std::vector<ItemType>& HexItemColours() {
  static const std::vector<ItemType> colours{ItemType::Red,    ItemType::Blue,   ItemType::Green,
                                             ItemType::Yellow, ItemType::Purple, ItemType::Orange};
  return colours;
}

void RegisterHexLayers() {
  engine::LayerMask::SetLayerName(kHexNodeLayer, kHexNodeLayerName);
  engine::LayerMask::SetLayerName(kHexCellLayer, kHexCellLayerName);
  engine::LayerMask::SetLayerName(kHexTrayLayer, kHexTrayLayerName);
}

engine::GameObject* AddHexagon(engine::Transform* parent, const std::string& name, float radius, float y,
                               const engine::Color& color) {
  // Three flat rectangles of sqrt(3) r by r, turned 60 degrees apart, cover the hexagon exactly.
  auto* holder = engine::GameObject::Create(name, parent);
  holder->transform()->SetLocalPosition({0.0f, y, 0.0f});
  // The material name is made from red, green and blue, so hexagons of equal colour share one
  // material: kCellTop gives "Hex_0.860000_0.800000_0.700000". Alpha is not part of the name.
  auto material = Shared("Hex_" + std::to_string(color.r) + "_" + std::to_string(color.g) + "_" + std::to_string(color.b), color);
  for (int k = 0; k < 3; ++k) {
    auto* part = engine::GameObject::Create(name + std::to_string(k), holder->transform());
    // The 90 degrees lay the quad flat, and k turns it by 0, 60 or 120. A rectangle looks the same
    // after half a turn, so three are enough for six sides.
    part->transform()->SetLocalEulerAngles({90.0f, 60.0f * static_cast<float>(k), 0.0f});
    auto* q = part->AddComponent<engine::QuadRenderer>();
    // The radius runs from centre to corner and equals the side length. For the node's base, 0.40
    // gives rectangles of about 0.693 by 0.40.
    q->size = {std::sqrt(3.0f) * radius, radius};
    q->SetSharedMaterial(material);
  }
  return holder;
}

// The item builders differ only in the colour, which each closure captures by value because the
// loop variable is gone when a prefab is built.
void RegisterHexPrefabs() {
  RegisterHexLayers();
  engine::Prefabs::Register(kHexTilePrefab, BuildTile);
  engine::Prefabs::Register(kHexNodePrefab, BuildNode);
  engine::Prefabs::Register(kHexSlotPrefab, BuildSlot);
  for (ItemType type : HexItemColours())
    engine::Prefabs::Register(HexItemPrefabName(type), [type](engine::Transform* parent) { return BuildItem(type, parent); });
}

// The tag comes from NodeSlotHandler itself, so the pool and the handler cannot drift apart on the
// name.
std::vector<hex::Utilities::GenericObjectPool::Pool<>> HexObjectPools() {
  return {{hex::Scripts::Node::Base::NodeSlotHandler::poolTag, engine::Prefab(kHexSlotPrefab), 16, 64, false}};
}

// Each colour gets its own pool. The tag is the bare type name, without the "Hex" prefix that the
// prefab name carries, and the pooled component is the prefab's Item, held as a plain Component.
std::vector<hex::Utilities::GenericObjectPool::Pool<engine::Component>> HexScriptPools() {
  std::vector<hex::Utilities::GenericObjectPool::Pool<engine::Component>> pools;
  for (ItemType type : HexItemColours())
    pools.push_back({hex::Scripts::Item::Data::ItemTypeName(type),
                     engine::PrefabComponent<engine::Component>::Of<hex::Scripts::Item::Base::Item>(HexItemPrefabName(type)),
                     8, 64, false});
  return pools;
}

}  // namespace content
