/*
 * Builds the shelf objects of the board and adds the parts that let a node be picked up and
 * dropped on them. BuildShelf corrects a copy of its parameters, assembles an inactive root with
 * its children, points Shelf, LockOpening and ShelfNeighbourHandler at those children, and
 * activates the root last. AddNodeInput and AddPointerRaycaster supply the other side. They meet
 * through two layers: the pointer ray looks for nodes on kNodeLayer, and a node's downward casts
 * look for shelves on kShelfLayer.
 */
#include "content/prefabs/ShelfPrefab.h"
#include "content/prefabs/TutorialPrefab.h"

#include <algorithm>
#include <string>

#include <glm/common.hpp>

#include "board/InputRaycaster.h"
#include "board/NodeColliderSizeHandler.h"
#include "board/NodeMovement.h"
#include "board/NodePinHandler.h"
#include "board/NodePressDetector.h"
#include "board/NodeRaycaster.h"
#include "board/NodeShelfHover.h"
#include "board/Shelf.h"
#include "board/ShelfNeighbourHandler.h"
#include "content/prefabs/BoardPrefabs.h"
#include "content/prefabs/LockOpening.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "level/SlotCreator.h"

namespace content {

namespace shelf = Main::Scripts::Sort::Shelf;
namespace input = Main::Scripts::Input;

// BuildShelf centres the row with kSlotSpacing while the slot creator steps by XOffset. If the two
// differed, nodes would stand off centre and miss the slot marks, so a mismatch stops the build.
static_assert(kSlotSpacing == Main::Scripts::Sort::Slot::SlotCreator::XOffset,
              "the place point centres the row the slot creator lays out");

namespace {
constexpr int kIgnoreRaycastLayer = 2;
constexpr std::int32_t kMaxCapacity = 64;

engine::MaterialPtr Shared(const char* name, const engine::Color& c) { return engine::Material::Create(name, c); }

// The look of the shelf's fixed parts (the surface's materials come from the "ShelfMaterials" asset).
struct ShelfLook {
  engine::MaterialPtr edge = Shared("ShelfEdge", {0.56f, 0.37f, 0.23f, 1.0f});
  engine::MaterialPtr lockBody = Shared("ShelfLock", {0.95f, 0.72f, 0.26f, 1.0f});
  engine::MaterialPtr shackle = Shared("ShelfLockShackle", {0.72f, 0.74f, 0.8f, 1.0f});
  engine::MaterialPtr shade = Shared("ShelfLockedShade", {0.16f, 0.12f, 0.18f, 0.38f});
  engine::MaterialPtr hint = Shared("ShelfNeighbourHint", {1.0f, 0.95f, 0.62f, 0.42f});
  engine::MaterialPtr slot = Shared("ShelfSlot", {0.28f, 0.16f, 0.08f, 0.26f});
};
// Created on the first call and kept, so all shelves draw with the same materials. Changing a
// colour on one of them would show on every shelf.
const ShelfLook& Look() {
  static const ShelfLook look;
  return look;
}

// Where the padlock's origin stands over the shelf's top.
constexpr float kPadlockHeight = 0.3f;

// Used for both the lock and its double, so the swap between them doesn't show. The box reaches
// 0.3 below its origin (0.04 + 0.52 / 2), which is kPadlockHeight, so the padlock rests exactly on
// the shelf's top.
void AddPadlockBody(engine::GameObject* go) {
  auto* box = go->AddComponent<engine::BoxRenderer>();
  box->size = {0.7f, 0.52f, 0.22f};
  box->center = {0.0f, -0.04f, 0.0f};
  box->sortingOrder = kBookLayer;
  box->SetSharedMaterial(Look().lockBody);
}

// The shackle's two legs and its bow, about a padlock body's origin moved by `offset`.
void AddShackle(engine::Transform* parent, const glm::vec3& offset) {
  // The legs span 0.17 to 0.47 in height and the body's top is at 0.22, so they start 0.05 inside
  // it and show no gap.
  for (float x : {-0.22f, 0.22f})
    AddBoxPart(parent, "Shackle", {0.09f, 0.3f, 0.09f}, offset + glm::vec3(x, 0.32f, 0.0f), Look().shackle, kBookLayer,
               false);
  // The bow is as wide as the distance between the legs plus one leg: 0.44 + 0.09 = 0.53, flush
  // with their outer faces.
  AddBoxPart(parent, "Shackle", {0.53f, 0.09f, 0.09f}, offset + glm::vec3(0.0f, 0.47f, 0.0f), Look().shackle, kBookLayer,
             false);
}
}  // namespace

void RegisterBoardLayers() {
  engine::LayerMask::SetLayerName(kNodeLayer, kNodeLayerName);
  engine::LayerMask::SetLayerName(kShelfLayer, kShelfLayerName);
}

const std::shared_ptr<shelf::ShelfMaterialDataSo>& ShelfMaterials() {
  static const std::shared_ptr<shelf::ShelfMaterialDataSo> data = shelf::ShelfMaterialDataSo::Load(kShelfMaterialsAsset);
  return data;
}

// Measured against the default 2.4 by 1.2 shelf, the first box reaches 0.55 past each side and the
// second 0.65 past the front and back. A much larger shelf would swallow them, so they need to
// grow with it.
std::vector<ShelfTrigger> CrossTriggers() {
  return {{{0.0f, 0.0f, 0.0f}, {3.5f, 0.6f, 0.4f}}, {{0.0f, 0.0f, 0.0f}, {0.4f, 0.6f, 2.5f}}};
}

// Works on a copy, so the corrections below never reach the caller's parameters. Bad values are
// logged or raised to a minimum, and a shelf is still built.
shelf::Shelf* BuildShelf(const ShelfParams& params, engine::Transform* parent) {
  ShelfParams p = params;
  // A capacity of 0 becomes 1 and 100 becomes 64. The upper limit also bounds the number of slot
  // mark objects made below.
  if (p.capacity < 1 || p.capacity > kMaxCapacity) {
    engine::Debug::LogError("Shelf \"" + p.name + "\": capacity " + std::to_string(p.capacity) +
                            " is outside 1 to " + std::to_string(kMaxCapacity) + "; it is clamped");
    p.capacity = std::clamp(p.capacity, std::int32_t{1}, kMaxCapacity);
  }
  // Compared after the clamp, so the preset is held against the capacity really used: 70 items
  // with a requested capacity of 100 are dropped, because only 64 places remain.
  if (p.isWithNode && static_cast<std::int32_t>(p.itemData.items.size()) > p.capacity) {
    engine::Debug::LogError("Shelf \"" + p.name + "\": its preset node has more items than its capacity; "
                            "the shelf starts empty");
    p.isWithNode = false;
  }
  if (!p.materials) p.materials = ShelfMaterials();
  // Applied to each axis on its own, so a zero or negative size still gives a thin box with its
  // top at y = 0.
  p.size = glm::max(p.size, glm::vec3(0.01f));

  RegisterBoardLayers();
  // Created inactive, so that no component added below wakes before its references are set.
  auto* go = engine::GameObject::Create(p.name, parent, false);
  go->layer = kShelfLayer;
  go->transform()->SetLocalPosition(p.position);
  go->AddComponent<engine::Rigidbody>();
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->size = p.size;
  // Lowering the centre by half the height puts the top at y = 0: a height of 0.2 spans -0.2 to 0.
  // The marks, hint, shade and padlock all take their heights from that plane.
  box->center = {0.0f, -p.size.y * 0.5f, 0.0f};

  auto* surfaceGo = engine::GameObject::Create("Surface", go->transform());
  surfaceGo->layer = kShelfLayer;
  // The same size and centre as the collider, so what the player sees is what a node's cast hits.
  auto* surface = surfaceGo->AddComponent<engine::BoxRenderer>();
  surface->size = p.size;
  surface->center = {0.0f, -p.size.y * 0.5f, 0.0f};
  surface->SetSharedMaterial(p.materials->normal);
  surface->sortingOrder = kBoardLayer;
  // A raised lip along the front, darker than the board: it reads as a shelf, not a tile.
  AddBoxPart(go->transform(), "Edge", {p.size.x + 0.04f, p.size.y + 0.07f, 0.09f},
             {0.0f, -p.size.y * 0.5f + 0.035f, -p.size.z * 0.5f - 0.03f}, Look().edge, kBoardLayer);
  // Lit while a dragged node hovers over a neighbouring shelf (see NeighbourHint).
  auto* hint = AddBoxPart(go->transform(), kNeighbourHintName, {p.size.x + 0.06f, 0.008f, p.size.z + 0.06f},
                          {0.0f, 0.004f, 0.0f}, Look().hint, kBoardLayer, false);
  hint->SetActive(false);

  auto* place = engine::GameObject::Create("PlaceTransform", go->transform());
  // Puts the first slot half a row to the left. Five places give -4 * 0.25 / 2 = -0.5, so the
  // slots run from -0.5 to 0.5; a single place gives 0.
  place->transform()->SetLocalPosition({-static_cast<float>(p.capacity - 1) * kSlotSpacing * 0.5f, 0.0f, 0.0f});
  // One sunk mark per place on the shelf, so that its capacity shows before anything stands on it
  // (and why a longer node does not fit).
  auto* slots = engine::GameObject::Create(kSlotMarksName, go->transform());
  // Starts where the node's origin will sit, so mark i lies under slot i.
  slots->transform()->SetLocalPosition(place->transform()->localPosition());
  for (std::int32_t i = 0; i < p.capacity; ++i)
    AddBoxPart(slots->transform(), "SlotMark", {kItemSize.x + 0.02f, 0.006f, kItemSize.z + 0.04f}, {0.0f, 0.003f, 0.0f},
               Look().slot, kBoardLayer, false)
        ->transform()
        ->SetLocalPosition({static_cast<float>(i) * kSlotSpacing, 0.0f, 0.0f});

  auto* triggers = engine::GameObject::Create("Triggers", go->transform(), false);
  // The boxes reach past the shelf. Keeping them off kShelfLayer leaves them out of the layer mask
  // that the node casts use.
  triggers->layer = kIgnoreRaycastLayer;
  for (const ShelfTrigger& t : p.triggers) {
    auto* c = triggers->AddComponent<engine::BoxCollider>();
    c->isTrigger = true;
    c->center = t.center;
    c->size = t.size;
  }

  // The lock: a padlock standing on the shelf, its number on its body, and a shade over the board.
  auto* lock = engine::GameObject::Create("Lock", go->transform(), false);
  lock->transform()->SetLocalPosition({0.0f, kPadlockHeight, 0.0f});
  AddPadlockBody(lock);
  AddShackle(lock->transform(), {0.0f, 0.0f, 0.0f});
  // The lock stands kPadlockHeight above the board, so that height is taken off again to lay the
  // shade on the surface, from y = 0 to 0.004.
  AddBoxPart(lock->transform(), "Shade", {p.size.x, 0.004f, p.size.z}, {0.0f, 0.002f - kPadlockHeight, 0.0f}, Look().shade,
             kBoardLayer, false);
  // Its double, which plays the opening when the lock lifts (the lock itself goes at once).
  auto* opening = engine::GameObject::Create("LockOpening", go->transform(), false);
  auto* openingBody = engine::GameObject::Create("Body", opening->transform());
  // LockOpening::Pose writes the body's height as a plain 0.3 and the shackle's pivot as (-0.22,
  // 0.32). Change those together with the values here, or the double will jump when the opening
  // starts.
  openingBody->transform()->SetLocalPosition({0.0f, kPadlockHeight, 0.0f});
  AddPadlockBody(openingBody);
  // The shackle turns about its left leg.
  auto* openingShackle = engine::GameObject::Create("Shackle", openingBody->transform());
  openingShackle->transform()->SetLocalPosition({-0.22f, 0.32f, 0.0f});
  // Undoes the pivot's offset: the legs land at x = 0 and 0.44 from the pivot, which is -0.22 and
  // 0.22 from the body, as on the real lock. The left leg lies on the turning axis and stays in
  // place.
  AddShackle(openingShackle->transform(), {0.22f, -0.32f, 0.0f});
  // A material of its own, because LockOpening rewrites its alpha while playing. Fading
  // Look().shade would also fade the shade on shelves that are still locked.
  auto fadingShade = engine::Material::Create("ShelfLockedShadeFading", Look().shade->color());
  // Hangs from the opening's root and not from its body, so it stays on the board while the body
  // hops, tips and shrinks.
  AddBoxPart(opening->transform(), "Shade", {p.size.x, 0.004f, p.size.z}, {0.0f, 0.002f, 0.0f}, fadingShade, kBoardLayer,
             false);
  auto* label = engine::GameObject::Create("ScoreText", lock->transform());
  // The body's front face is at z = -0.11, so the number floats 0.02 in front of it, level with
  // the box's middle.
  label->transform()->SetLocalPosition({0.0f, -0.04f, -0.13f});
  auto* text = label->AddComponent<engine::TextMesh>();
  text->characterSize = 0.1f;
  text->fontSize = 34;
  text->sortingOrder = kBookLayer;  // under a carried node
  text->color = {0.24f, 0.15f, 0.08f, 1.0f};
  if (p.isTutorialLock) {
    // The score label stays hidden on a tutorial lock; this says what opens it instead.
    auto* hintGo = engine::GameObject::Create("TutorialHint", lock->transform());
    hintGo->transform()->SetLocalPosition({0.0f, 0.72f, 0.0f});  // over the padlock's shackle
    auto* hint = hintGo->AddComponent<engine::TextMesh>();
    hint->text = kTutorialLockHint;
    hint->sortingOrder = kBookLayer;
    hint->characterSize = 0.1f;
    hint->fontSize = 18;
    hint->color = {0.16f, 0.13f, 0.2f, 1.0f};
  }

  auto* s = go->AddComponentWith<shelf::Shelf>([&](shelf::Shelf& sh) {
    sh.placeTransform = place->transform();
    sh.rnd = surface;
    sh.materialData = p.materials;
    sh.isWithNode = p.isWithNode;
    sh.itemData = p.itemData;
    sh.capacity = p.capacity;
    sh.isLocked = p.isLocked;
    sh.isTutorialLock = p.isTutorialLock;
    sh.score = p.score;
    sh.lockObject = lock;
    sh.scoreText = text;
  });
  // Watches the shelf's lockObject and plays the double when that goes inactive on an unlocked
  // shelf.
  go->AddComponentWith<LockOpening>([&](LockOpening& o) {
    o.shelf = s;
    o.padlock = opening;
    o.shackle = openingShackle->transform();
    o.body = openingBody->transform();
    o.shade = fadingShade;
    // The starting colour is kept apart from the material: each frame's alpha is worked out from
    // it, so the fade doesn't compound and can start afresh.
    o.shadeColor = Look().shade->color();
  });
  auto* handler = go->AddComponentWith<shelf::ShelfNeighbourHandler>([&](shelf::ShelfNeighbourHandler& h) {
    h.triggers = triggers;
    h.shelf = s;
  });
  // The shelf and its handler point at each other. The handler needs the shelf to exist first, so
  // this half of the link is closed here, still before activation.
  s->neighbourHandler = handler;
  go->SetActive(true);
  return s;
}

void RegisterShelfPrefab() {
  engine::Prefabs::Register(kShelfPrefab, [](engine::Transform* parent) -> engine::GameObject* {
    ShelfParams p;
    // ShelfParams starts with no triggers, so the template has to ask for the cross.
    p.triggers = CrossTriggers();
    shelf::Shelf* s = BuildShelf(p, parent);
    return s ? s->gameObject() : nullptr;
  });
}

// Call it once per node: only the Rigidbody is checked for, and a second call would add another
// RayOrigin. A null node is logged and left alone.
void AddNodeInput(engine::GameObject* node, const NodeInputParams& params) {
  if (!node) {
    engine::Debug::LogError("AddNodeInput: no node object");
    return;
  }
  RegisterBoardLayers();
  node->layer = kNodeLayer;
  if (!node->GetComponent<engine::Rigidbody>()) node->AddComponent<engine::Rigidbody>();
  auto* origin = engine::GameObject::Create("RayOrigin", node->transform());
  // The default x of 0.5 is the middle of a five-slot row (4 * 0.25 / 2). Nodes with another
  // number of slots need their own value to cast from their middle.
  origin->transform()->SetLocalPosition(params.rayOrigin);

  // Each call makes a separate object, so the pin and hover casts can have different radii while
  // sharing mask, reach and direction. With the defaults the cast starts 0.5 above the node's
  // origin and travels 4.0 down, to 3.5 below it.
  const auto castData = [&](float radius) {
    auto data = std::make_shared<input::SphereCastData>();
    data->layerMask = engine::LayerMask::Bit(kShelfLayer);
    data->sphereRadius = radius;
    data->maxDistance = params.maxDistance;
    data->direction = {0.0f, -1.0f, 0.0f};
    return data;
  };
  // Siblings are looked up when each part is enabled, so the ones looked up come first.
  node->AddComponent<input::NodeMovement>();
  node->AddComponentWith<input::NodeRaycaster>([&](input::NodeRaycaster& r) {
    r.shellCastData = castData(params.pinRadius);
    r.shellHoverCast = castData(params.hoverRadius);
    r.rayOrigin = origin->transform();
  });
  node->AddComponent<input::NodePinHandler>();
  node->AddComponent<input::NodeShelfHover>();
  // The collider is looked up now, so the node's BoxCollider must already be there.
  node->AddComponentWith<input::NodeColliderSizeHandler>(
      [&](input::NodeColliderSizeHandler& h) { h.boxCollider = node->GetComponent<engine::BoxCollider>(); });
  node->AddComponent<input::NodePressDetector>();
}

// Returns null, after logging, when there is no object to carry the raycaster.
input::InputRaycaster* AddPointerRaycaster(engine::GameObject* go) {
  if (!go) {
    engine::Debug::LogError("AddPointerRaycaster: no object");
    return nullptr;
  }
  RegisterBoardLayers();
  return go->AddComponentWith<input::InputRaycaster>(
      [](input::InputRaycaster& r) { r.interactableLayer = engine::LayerMask::Bit(kNodeLayer); });
}

}  // namespace content
