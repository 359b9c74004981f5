#include "content/prefabs/BoardPrefabs.h"

#include <array>

#include "board/Node.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "content/prefabs/ShelfPrefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "level/LevelAssets.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/SettingsUI.h"

namespace content {

namespace sort = Main::Scripts::Sort;

namespace {

// Adding a colour means changing this count together with kItemColours, ItemPrefabName and
// ItemColours. The colour values of the enum have to run from 1 to this count without gaps,
// because IsColour and IndexOf rely on it.
constexpr std::size_t kColourCount = 6;

// Valid only when IsColour holds. An enum value of 0 would wrap round to a huge unsigned index.
std::size_t IndexOf(sort::NodeItemType type) { return static_cast<std::size_t>(type) - 1; }
bool IsColour(sort::NodeItemType type) {
  const auto v = static_cast<int>(type);
  return v >= 1 && v <= static_cast<int>(kColourCount);
}

// Item colours: saturated, told apart at a glance. The yellow is a deep golden one, so that it
// stands off the light wood.
constexpr std::array<engine::Color, kColourCount> kItemColours{{
    {0.90f, 0.20f, 0.22f, 1.0f},  // Red
    {0.20f, 0.45f, 0.90f, 1.0f},  // Blue
    {0.25f, 0.75f, 0.30f, 1.0f},  // Green
    {1.00f, 0.80f, 0.05f, 1.0f},  // Yellow
    {0.62f, 0.32f, 0.85f, 1.0f},  // Purple
    {0.98f, 0.55f, 0.15f, 1.0f},  // Orange
}};
// The colour-blind palette: hues that stay apart without telling red from green.
constexpr std::array<engine::Color, kColourCount> kColorBlindColours{{
    {0.84f, 0.30f, 0.00f, 1.0f},  // Red: vermilion
    {0.00f, 0.40f, 0.75f, 1.0f},  // Blue
    {0.00f, 0.62f, 0.45f, 1.0f},  // Green: bluish green
    {0.98f, 0.90f, 0.20f, 1.0f},  // Yellow
    {0.80f, 0.47f, 0.70f, 1.0f},  // Purple: reddish purple
    {0.35f, 0.70f, 0.95f, 1.0f},  // Orange: sky blue
}};

// Each colour's symbol on the pages' top (what the camera sees most of), as bars lying flat:
// (width across the row, length along the book, x, z, turn).
struct Bar {
  float w, h, x, y, turn;
};
struct Symbol {
  std::array<Bar, 3> bars;
  int count;
};
const std::array<Symbol, kColourCount> kSymbols{{
    {{{{0.1f, 0.1f, 0, 0, 0}}}, 1},                                                          // Red: square
    {{{{0.08f, 0.08f, 0, 0, 45}}}, 1},                                                       // Blue: diamond
    {{{{0.11f, 0.035f, 0, 0, 0}, {0.035f, 0.16f, 0, 0, 0}}}, 2},                             // Green: plus
    {{{{0.14f, 0.03f, 0, 0, 45}, {0.14f, 0.03f, 0, 0, -45}}}, 2},                            // Yellow: cross
    {{{{0.1f, 0.035f, 0, 0.04f, 0}, {0.1f, 0.035f, 0, -0.04f, 0}}}, 2},                      // Purple: two bars
    {{{{0.04f, 0.04f, 0, 0.07f, 0}, {0.04f, 0.04f, 0, 0, 0}, {0.04f, 0.04f, 0, -0.07f, 0}}}, 3},  // Orange: dots
}};

bool colorBlind = false;

engine::Color Palette(std::size_t i) { return colorBlind ? kColorBlindColours[i] : kItemColours[i]; }

// The same shapes as text, for labels drawn on the screen (the score sprites): square, diamond,
// plus, cross, two bars, three dots.
constexpr std::array<const char*, kColourCount> kSymbolGlyphs{{"\u25A0", "\u25C6", "\u271A", "\u2716", "=", "\u22EE"}};

// The symbol's colour on the cream pages: a deeper tone of the book normally; near-black in the
// colour-blind palette, where the shape must carry it alone.
engine::Color SymbolColour(std::size_t i) {
  const engine::Color c = Palette(i);
  if (colorBlind) return ColorBlindSymbolInk();
  return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, 1.0f};
}

std::array<engine::MaterialPtr, kColourCount>& BandMaterials() {
  static std::array<engine::MaterialPtr, kColourCount> bands;
  return bands;
}
std::array<engine::MaterialPtr, kColourCount>& SymbolMaterials() {
  static std::array<engine::MaterialPtr, kColourCount> symbols;
  return symbols;
}

engine::GameObject* BuildNode(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kNodePrefab, parent);
  // Added before the node because the node's setup below stores the pointer.
  auto* status = go->AddComponent<Main::Scripts::Input::NodeStatus>();
  go->AddComponentWith<sort::Node>([&](sort::Node& node) {
    node.nodeStatus = status;
    node.colorDataSo = sort::LevelAssets::ParticleColors();
  });
  // The box the pointer picks the node up by.
  auto* box = go->AddComponent<engine::BoxCollider>();
  // In x the box runs from -0.15 to 1.15 (centre 0.5, half width 0.65). It stands on the node's
  // origin and reaches 0.05 beyond an item at the front and at the back.
  box->size = {1.3f, kItemSize.y, kItemSize.z + 0.1f};
  box->center = {0.5f, kItemSize.y * 0.5f, 0.0f};
  AddNodeInput(go);
  return go;
}

engine::GameObject* BuildSlot(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kNodeSlotPrefab, parent);
  go->AddComponent<sort::NodeSlot>();
  return go;
}

engine::GameObject* BuildItem(sort::NodeItemType type, engine::Transform* parent) {
  auto* go = engine::GameObject::Create(ItemPrefabName(type), parent);
  go->AddComponentWith<sort::NodeItem>([&](sort::NodeItem& item) { item.nodeItemType = type; });
  // The cover: the whole block in the item's colour, standing on the slot's origin.
  auto* r = go->AddComponent<engine::BoxRenderer>();
  r->size = kItemSize;
  r->center = {0.0f, kItemSize.y * 0.5f, 0.0f};
  r->sortingOrder = kBookLayer;
  r->SetSharedMaterial(ItemMaterial(type));
  // The pages between the covers, a little proud of them so that they show from above.
  static const engine::MaterialPtr pages = engine::Material::Create("BookPages", {0.97f, 0.93f, 0.82f, 1.0f});
  AddBoxPart(go->transform(), "Pages", {kItemSize.x - 0.06f, kItemSize.y + 0.02f, kItemSize.z - 0.05f},
             {0.0f, kItemSize.y * 0.5f + 0.01f, 0.0f}, pages, kBookLayer, false);
  // Two bands across the spine.
  const std::size_t index = IsColour(type) ? IndexOf(type) : 0;
  engine::MaterialPtr& band = BandMaterials()[index];
  if (!band) band = engine::Material::Create(ItemPrefabName(type) + "Band", BandColour(type));
  for (float y : {0.15f, 0.5f})
    AddBoxPart(go->transform(), "Band", {kItemSize.x + 0.008f, 0.06f, 0.012f}, {0.0f, y, -kItemSize.z * 0.5f - 0.002f},
               band, kBookLayer, false);
  // The colour's symbol on the pages, so that colour is not the only way to tell books apart.
  if (IsColour(type)) {
    engine::MaterialPtr& ink = SymbolMaterials()[index];
    if (!ink) ink = engine::Material::Create(ItemPrefabName(type) + "Symbol", SymbolColour(index));
    auto* symbol = engine::GameObject::Create(kItemSymbolName, go->transform());
    symbol->transform()->SetLocalPosition({0.0f, kItemSize.y + 0.024f, 0.0f});
    const Symbol& s = kSymbols[index];
    for (int i = 0; i < s.count; ++i) {
      const Bar& b = s.bars[static_cast<std::size_t>(i)];
      auto* bar = AddBoxPart(symbol->transform(), "Bar", {b.w, 0.008f, b.h}, {0.0f, 0.0f, 0.0f}, ink, kBookLayer, false);
      bar->transform()->SetLocalPosition({b.x, 0.0f, b.y});
      bar->transform()->SetLocalEulerAngles({0.0f, b.turn, 0.0f});
    }
  }
  return go;
}

engine::GameObject* BuildCompleted(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kCompletedParticle, parent);
  go->AddComponentWith<engine::ParticleSystem>([](engine::ParticleSystem& p) {
    // The pool plays the effect after placing it. Playing on activation would start the burst at
    // the previous position.
    p.playOnAwake = false;
    p.duration = 0.5f;
    p.startLifetime = 0.6f;
    p.startSpeed = 3.0f;
    p.startSize = 0.15f;
    // With no continuous rate, the particles come from the single burst of 24, well under the
    // limit of 64.
    p.rateOverTime = 0.0f;
    p.burstCount = 24;
    p.shapeRadius = 0.3f;
    p.gravityModifier = 0.5f;
    p.maxParticles = 64;
    // Deactivating the object on stop is what triggers its return to the pool, so a different stop
    // action would keep the effect from coming back.
    p.stopAction = engine::ParticleSystemStopAction::Disable;
  });
  return go;
}

engine::GameObject* BuildPutTheBook(engine::Transform* parent) {
  auto* go = engine::GameObject::Create(kPutTheBookParticle, parent);
  go->AddComponentWith<engine::ParticleSystem>([](engine::ParticleSystem& p) {
    p.playOnAwake = false;
    p.duration = 0.3f;
    p.startLifetime = 0.35f;
    p.startSpeed = 1.5f;
    p.startSize = 0.1f;
    p.rateOverTime = 0.0f;
    p.burstCount = 10;
    p.shapeRadius = 0.2f;
    p.maxParticles = 32;
    p.startColor = {1.0f, 0.97f, 0.85f, 1.0f};
    p.stopAction = engine::ParticleSystemStopAction::Disable;
  });
  return go;
}

}  // namespace

// The result serves as prefab name, object name and material name, so registration and lookup both
// have to go through here. None gives an empty string.
std::string ItemPrefabName(sort::NodeItemType type) {
  switch (type) {
    case sort::NodeItemType::Red: return "RedItem";
    case sort::NodeItemType::Blue: return "BlueItem";
    case sort::NodeItemType::Green: return "GreenItem";
    case sort::NodeItemType::Yellow: return "YellowItem";
    case sort::NodeItemType::Purple: return "PurpleItem";
    case sort::NodeItemType::Orange: return "OrangeItem";
    case sort::NodeItemType::None: break;
  }
  return {};
}

const std::vector<sort::NodeItemType>& ItemColours() {
  static const std::vector<sort::NodeItemType> colours{sort::NodeItemType::Red,    sort::NodeItemType::Blue,
                                                       sort::NodeItemType::Green,  sort::NodeItemType::Yellow,
                                                       sort::NodeItemType::Purple, sort::NodeItemType::Orange};
  return colours;
}

engine::Color ItemColour(sort::NodeItemType type) {
  return IsColour(type) ? Palette(IndexOf(type)) : engine::Colors::white;
}

int ItemSymbolBars(sort::NodeItemType type) { return IsColour(type) ? kSymbols[IndexOf(type)].count : 0; }

std::string ItemSymbolGlyph(sort::NodeItemType type) { return IsColour(type) ? kSymbolGlyphs[IndexOf(type)] : ""; }

engine::Color ColorBlindSymbolInk() { return {0.1f, 0.08f, 0.12f, 1.0f}; }

void SetColorBlindPalette(bool on) {
  colorBlind = on;
  // The shared materials change in place: every book of the colour follows at once.
  for (sort::NodeItemType type : ItemColours()) {
    const std::size_t i = IndexOf(type);
    ItemMaterial(type)->SetColor(ItemColour(type));
    if (auto& band = BandMaterials()[i]) band->SetColor(BandColour(type));
    if (auto& ink = SymbolMaterials()[i]) ink->SetColor(SymbolColour(i));
  }
}

bool ColorBlindPalette() { return colorBlind; }

void ItemPaletteFollower::OnEnable() {
  SetColorBlindPalette(PlayerPrefKeys::ColorBlindMode());
  _subscriptions.Add(::SettingsUI::OnColorBlindModeChanged, [](bool on) { SetColorBlindPalette(on); });
}

// The palette belongs to the scene that follows the setting: the next one starts from the usual.
void ItemPaletteFollower::OnDisable() {
  _subscriptions.Clear();
  SetColorBlindPalette(false);
}

// Moves each channel 55% of the way to white: red's 0.90, 0.20, 0.22 becomes about 0.955, 0.64,
// 0.65. A type without a colour starts white and stays white.
engine::Color BandColour(sort::NodeItemType type) {
  const engine::Color c = ItemColour(type);
  return {c.r + (1.0f - c.r) * 0.55f, c.g + (1.0f - c.g) * 0.55f, c.b + (1.0f - c.b) * 0.55f, 1.0f};
}

engine::GameObject* AddBoxPart(engine::Transform* parent, const std::string& name, const glm::vec3& size,
                               const glm::vec3& center, const engine::MaterialPtr& material, int layer, bool castShadows) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* r = go->AddComponent<engine::BoxRenderer>();
  r->size = size;
  r->center = center;
  r->sortingOrder = layer;
  r->castShadows = castShadows;
  r->SetSharedMaterial(material);
  return go;
}

// Returns a reference into a static cache, so items of one colour share a single material and a
// change to it shows on all of them. Types outside the colour range get one common white material,
// which also keeps them away from IndexOf.
const engine::MaterialPtr& ItemMaterial(sort::NodeItemType type) {
  static std::array<engine::MaterialPtr, kColourCount> materials;
  static engine::MaterialPtr none;
  if (!IsColour(type)) {
    if (!none) none = engine::Material::Create("NoneItem", engine::Colors::white);
    return none;
  }
  engine::MaterialPtr& m = materials[IndexOf(type)];
  if (!m) m = engine::Material::Create(ItemPrefabName(type), ItemColour(type));
  return m;
}

void RegisterBoardPrefabs() {
  engine::Prefabs::Register(kNodePrefab, BuildNode);
  engine::Prefabs::Register(kNodeSlotPrefab, BuildSlot);
  // The type is captured by value because the builder is called after the loop variable is gone.
  // None is not in the list and so gets no prefab here.
  for (sort::NodeItemType type : ItemColours())
    engine::Prefabs::Register(ItemPrefabName(type), [type](engine::Transform* parent) { return BuildItem(type, parent); });
  engine::Prefabs::Register(kCompletedParticle, BuildCompleted);
  engine::Prefabs::Register(kPutTheBookParticle, BuildPutTheBook);
}

// Each row gives tag, prefab, soft cap, hard cap and createAtStart, in the order of
// ParticleClass's fields. Tag and prefab name are the same constant, so an effect is spawned by
// its prefab name.
std::vector<Utilities::ParticleClass> BoardParticleClasses() {
  return {
      {kCompletedParticle, engine::PrefabComponent<engine::ParticleSystem>(kCompletedParticle), 4, 16, true},
      {kPutTheBookParticle, engine::PrefabComponent<engine::ParticleSystem>(kPutTheBookParticle), 3, 8, true},
  };
}

}  // namespace content
