/*
 * Builds two lookup tables from the authored card list, one of cards and one of their data, both
 * keyed by upgrade type, and answers lookups from them. Awake fills the tables side by side, so a
 * type is in both or in neither. Until it has run, both lookups log an error and return null.
 */
#include "economy/IncrementalManager.h"

#include <string>

#include "engine/core/Log.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

void IncrementalManager::Awake() {
  _incrementalCards.clear();
  _incrementalDatas.clear();
  for (const auto& card : incrementalList) {
    if (!card || !card->incrementalData) {
      engine::Debug::LogError("IncrementalManager: a listed card is missing or has no upgrade data", this);
      continue;
    }
    const UpgradeType type = card->incrementalData->upgradeType;
    // With cards of types Add, Add, Income, the first Add stays registered and Income is never
    // reached.
    if (_incrementalCards.count(type)) {
      engine::Debug::LogError("IncrementalManager: duplicate key " + UpgradeTypeName(type) +
                                  ": a second card of that type; the registration stops here",
                              this);
      return;
    }
    _incrementalCards.emplace(type, card);
    _incrementalDatas.emplace(type, card->incrementalData);
  }
}

IncrementalData* IncrementalManager::GetUpgradeData(UpgradeType upgradeType) const {
  auto it = _incrementalDatas.find(upgradeType);
  if (it == _incrementalDatas.end()) {
    engine::Debug::LogError("IncrementalManager: missing key " + UpgradeTypeName(upgradeType) + ": no upgrade data", this);
    return nullptr;
  }
  // The pointer is borrowed: the map's shared_ptr keeps an owner, so callers must not delete it.
  return it->second.get();
}

IncrementalCard* IncrementalManager::GetUpgradeCard(UpgradeType upgradeType) const {
  auto it = _incrementalCards.find(upgradeType);
  if (it == _incrementalCards.end()) {
    engine::Debug::LogError("IncrementalManager: missing key " + UpgradeTypeName(upgradeType) + ": no upgrade card", this);
    return nullptr;
  }
  return it->second.Get();
}

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
