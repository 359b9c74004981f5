#pragma once
// The scene's upgrade cards and their data, by upgrade type.
#include <map>
#include <memory>
#include <vector>

#include "common/Singleton.h"
#include "economy/IncrementalCard.h"
#include "economy/IncrementalData.h"
#include "economy/UpgradeType.h"
#include "engine/core/Ref.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

class IncrementalManager : public Singleton<IncrementalManager> {
 public:
  // Authored.
  std::vector<engine::Ref<IncrementalCard>> incrementalList;

  // Registers every card under its data's type, in list order; a second card of one type is an
  // error that ends the registration there.
  void Awake() override;

  // Null, with an error, for a type that has no card.
  IncrementalData* GetUpgradeData(UpgradeType upgradeType) const;
  IncrementalCard* GetUpgradeCard(UpgradeType upgradeType) const;

 private:
  std::map<UpgradeType, engine::Ref<IncrementalCard>> _incrementalCards;
  std::map<UpgradeType, std::shared_ptr<IncrementalData>> _incrementalDatas;
};

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
