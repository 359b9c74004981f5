/*
 * Turns the authored colour table and pool records into what the scene works with, and builds the
 * score sprite templates in code. ScriptPools loads the records, converts them through
 * ToScriptPools and reports a tag the game cannot do without. WarmItemPoolsFor then shifts the
 * soft caps of such a list towards one level's colours, which has an effect only before the pools
 * are filled from it. The colour table is kept for the whole process, and the sprite templates
 * read it when a sprite is built.
 */
#include "level/LevelAssets.h"

#include <algorithm>

#include <memory>

#include "board/Node.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/io/AssetFaults.h"
#include "level/ItemColourNames.h"
#include "level/ScoreAnimation.h"
#include "level/ScoreAnimationHandler.h"

namespace Main::Scripts::Sort {

using Pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<engine::Component>;

namespace {
// Owns the table that ParticleColors hands out as a plain pointer; such a pointer is dead once
// ResetStatics_ has run.
std::unique_ptr<ParticleColorDataSo> g_colors;

engine::Color ToColor(const ColorRecord& c) { return {c.r, c.g, c.b, c.a}; }

// None is left out. A colour added here also needs its own "Item" and "Sprite" pool in the asset,
// or ScriptPools reports it.
constexpr NodeItemType kColours[] = {NodeItemType::Red,    NodeItemType::Blue,   NodeItemType::Green,
                                     NodeItemType::Yellow, NodeItemType::Purple, NodeItemType::Orange};
}  // namespace

ParticleColorDataSo LevelAssets::ToParticleColorData(const ParticleColorDataFile& file) {
  ParticleColorDataSo so;
  so.blue = ToColor(file.blue);
  so.red = ToColor(file.red);
  so.yellow = ToColor(file.yellow);
  so.orange = ToColor(file.orange);
  so.green = ToColor(file.green);
  so.purple = ToColor(file.purple);
  return so;
}

ParticleColorDataSo* LevelAssets::ParticleColors() {
  if (!g_colors) {
    // The default table is stored before the load is tried, so a failed load leaves the defaults
    // in place and is not tried again until ResetStatics_.
    g_colors = std::make_unique<ParticleColorDataSo>();
    if (auto file = engine::Resources::Load<ParticleColorDataFile>("ParticleColorData"))
      *g_colors = ToParticleColorData(*file);
  }
  return g_colors.get();
}

std::vector<Pool> LevelAssets::ToScriptPools(const LevelPoolsFile& file) {
  using engine::PrefabComponent;
  std::vector<Pool> pools;
  for (const auto& r : file.scriptPools) {
    Pool p;
    p.tag = r.tag;
    p.softCap = r.softCap;
    p.hardCap = r.hardCap;
    // A pool is made (and may be filled at start) to its sizes: unbounded ones would take the memory
    // of the machine. Such a record is refused and the pool keeps the bound.
    if (r.softCap < 0 || r.softCap > MaxPoolSize || r.hardCap < 1 || r.hardCap > MaxPoolSize) {
      engine::Debug::LogError("LevelPools: pool \"" + r.tag + "\" refused: softCap " + std::to_string(r.softCap) +
                              " and hardCap " + std::to_string(r.hardCap) + " must lie within 0 to " +
                              std::to_string(MaxPoolSize) + " (hardCap at least 1); the pool is made with at most " +
                              std::to_string(MaxPoolSize));
      // Each cap is clamped by itself, so a cap already in range keeps its value: softCap 5000
      // with hardCap 20 becomes 4096 and 20, and a hardCap of 0 becomes 1.
      p.softCap = std::clamp(r.softCap, 0, MaxPoolSize);
      p.hardCap = std::clamp(r.hardCap, 1, MaxPoolSize);
    }
    p.createAtStart = r.createAtStart;
    const engine::Prefab prefab(r.prefab);
    if (r.component == "Node")
      p.prefab = PrefabComponent<engine::Component>::Of<Node>(prefab);
    else if (r.component == "NodeSlot")
      p.prefab = PrefabComponent<engine::Component>::Of<NodeSlot>(prefab);
    else if (r.component == "NodeItem")
      p.prefab = PrefabComponent<engine::Component>::Of<NodeItem>(prefab);
    else if (r.component == "ScoreAnimation")
      p.prefab = PrefabComponent<engine::Component>::Of<ScoreAnimation>(prefab);
    else {
      engine::Debug::LogError("LevelPools: pool \"" + r.tag + "\" names the unknown component \"" + r.component + "\"");
      // The whole pool is dropped, so none enters the list without a prefab, and the result can be
      // shorter than the file.
      continue;
    }
    pools.push_back(std::move(p));
  }
  return pools;
}

// An unreadable asset gives an empty list. A missing tag is reported too, but the pools that were
// made are still returned.
std::vector<Pool> LevelAssets::ScriptPools() {
  const std::string asset = engine::AssetFaults::FileOf("LevelPools");
  std::string problem;
  auto file = engine::Resources::Load<LevelPoolsFile>("LevelPools", &problem);
  if (!file) {
    engine::AssetFaults::Report(asset, problem);
    return {};
  }
  std::vector<Pool> pools = ToScriptPools(*file);
  // Nodes, slots, items and score sprites come from these tags: without one no level can be played.
  std::vector<std::string> needed{"Node", "NodeSlot"};
  for (NodeItemType type : kColours) {
    needed.push_back(std::string(ColourName(type)) + "Item");
    needed.push_back(std::string(ColourName(type)) + "Sprite");
  }
  for (const std::string& tag : needed) {
    if (std::any_of(pools.begin(), pools.end(), [&](const Pool& p) { return p.tag == tag; })) continue;
    // The tag is absent from the pools, yet may stand in the file. ToScriptPools leaves out a
    // record only for its component name, so a record found here means just that.
    auto record = std::find_if(file->scriptPools.begin(), file->scriptPools.end(),
                               [&](const ComponentPoolRecord& r) { return r.tag == tag; });
    engine::AssetFaults::Report(asset, record == file->scriptPools.end()
                                           ? "it has no pool \"" + tag + "\""
                                           : "pool \"" + tag + "\" names the unknown component \"" + record->component + "\"");
    // Only the first missing tag is reported.
    break;
  }
  return pools;
}

void LevelAssets::WarmItemPoolsFor(std::vector<Pool>& pools, const Randomizer::LevelData* level,
                                   const std::vector<NodeItemType>& onBoard) {
  if (!level) return;
  std::vector<NodeItemType> used;
  const auto use = [&](NodeItemType type) {
    if (std::find(used.begin(), used.end(), type) == used.end()) used.push_back(type);
  };
  for (NodeItemType type : level->creatableItemTypes) use(type);
  for (const NodeItemData& data : level->stationaryData)
    for (NodeItemType type : data.items) use(type);
  for (NodeItemType type : onBoard) use(type);
  std::vector<std::pair<Pool*, bool>> items;  // each colour's pool, and whether the level makes it
  std::int32_t stock = 0;
  for (NodeItemType type : kColours) {
    const std::string tag = std::string(ColourName(type)) + "Item";
    auto it = std::find_if(pools.begin(), pools.end(), [&](const Pool& p) { return p.tag == tag; });
    // A colour whose pool is absent or not made at start neither adds to the stock nor takes a
    // share of it.
    if (it == pools.end() || !it->createAtStart) continue;
    stock += it->softCap;
    // The pointer goes into `pools` itself, so nothing may be added to or removed from that vector
    // until the caps are written below.
    items.emplace_back(&*it, std::find(used.begin(), used.end(), type) != used.end());
  }
  const auto colours = static_cast<std::int32_t>(
      std::count_if(items.begin(), items.end(), [](const auto& item) { return item.second; }));
  // With no colour to share among, the caps stay as authored, and the division below never meets a
  // zero.
  if (colours == 0) return;
  // Rounded up: a stock of 50 over 3 colours is 52 / 3 = 17 each, 51 in all, so the sum can pass
  // the stock by at most colours - 1.
  const std::int32_t each = (stock + colours - 1) / colours;
  // What a pool's hardCap cuts off is not handed to the other colours, so the sum can also end
  // below the stock.
  for (auto& [pool, made] : items) pool->softCap = made ? std::min(each, pool->hardCap) : 0;
}

void LevelAssets::RegisterScoreSpritePrefabs() {
  for (NodeItemType type : kColours) {
    // The colour is captured by value, so each template keeps its own after the loop has moved on.
    // The colour table is read when a sprite is built, not at registration.
    engine::Prefabs::Register(ScoreAnimationHandler::SpriteTag(type), [type](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>(std::string(ColourName(type)) + "Sprite",
                                                                          parent, false);
      auto* rt = static_cast<engine::ui::RectTransform*>(go->transform());
      rt->SetSizeDelta({48.0f, 48.0f});
      go->transform()->SetLocalScale(glm::vec3(0.0f));
      go->AddComponentWith<engine::ui::Image>([&](engine::ui::Image& image) {
        image.color = ParticleColors()->GetColor(type);
        image.raycastTarget = false;
      });
      go->AddComponent<ScoreAnimation>();
      // Switched active last, once the image and the animation are both in place.
      go->SetActive(true);
      return go;
    });
  }
}

void LevelAssets::ResetStatics_() { g_colors.reset(); }

}  // namespace Main::Scripts::Sort
