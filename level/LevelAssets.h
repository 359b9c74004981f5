#pragma once
// Settings assets of the level content that scenes read by name: the particle colour table
// ("ParticleColorData") and the component pools of the node supply and the score sprites
// ("LevelPools").
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

#include "board/ParticleColorDataSo.h"
#include "common/GenericObjectPool.h"
#include "level/LevelData.h"

namespace Main::Scripts::Sort {

struct ColorRecord {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};
ENGINE_JSON_RECORD(ColorRecord, r, g, b, a)

struct ParticleColorDataFile {
  ColorRecord blue, red, yellow, orange, green, purple;
};
ENGINE_JSON_RECORD(ParticleColorDataFile, blue, red, yellow, orange, green, purple)

// One component pool: `component` names the pooled component ("Node", "NodeSlot", "NodeItem",
// "ScoreAnimation").
struct ComponentPoolRecord {
  std::string tag;
  std::string prefab;
  std::string component;
  std::int32_t softCap = 0;
  std::int32_t hardCap = 1;
  bool createAtStart = false;
};
ENGINE_JSON_RECORD(ComponentPoolRecord, tag, prefab, component, softCap, hardCap,
                                                createAtStart)

struct LevelPoolsFile {
  std::vector<ComponentPoolRecord> scriptPools;
};
ENGINE_JSON_RECORD(LevelPoolsFile, scriptPools)

class LevelAssets {
 public:
  // The authored colour table, loaded once for the process; white for every colour when unreadable.
  static ParticleColorDataSo* ParticleColors();
  static ParticleColorDataSo ToParticleColorData(const ParticleColorDataFile& file);

  // The most objects one pool may hold; far above what a board of the game ever needs.
  static constexpr std::int32_t MaxPoolSize = 4096;
  // The pool entries of "LevelPools", to append to a GenericObjectPool's scriptPools before it wakes.
  // An entry naming an unknown component is logged and left out.
  static std::vector<CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<engine::Component>> ScriptPools();
  static std::vector<CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<engine::Component>> ToScriptPools(
      const LevelPoolsFile& file);

  // The item pools' warm stock spread over the colours a level plays (its new nodes' colours, its
  // holders' first contents and `onBoard`, the colours its board starts with): what the item pools' softCaps add up to goes to those colours
  // alone, each within its pool's bound, and the other colours' pools start cold (a book of theirs,
  // should one be asked for, is made then). As many books made at the scene's start, none of them
  // idle: a level of three colours finds twice as many of each, and its refills build from the
  // pools. Without a level record the pools stay as authored.
  static void WarmItemPoolsFor(std::vector<CairnSortAlgorithm::Utilities::GenericObjectPool::Pool<engine::Component>>& pools,
                               const Randomizer::LevelData* level, const std::vector<NodeItemType>& onBoard);

  // Registers the six score sprite templates ("RedSprite" …): a small coloured UI image with a
  // ScoreAnimation, at scale 0.
  static void RegisterScoreSpritePrefabs();

  static void ResetStatics_();
};

}  // namespace Main::Scripts::Sort
