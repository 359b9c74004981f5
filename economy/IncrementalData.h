#pragma once
// One upgrade's tables: a value and a price per level, read from the asset "IncrementalData_<type>".
// The level (an index from 0) is kept in the prefs store under "UpgradeIndex_<type>".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/UpgradeType.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

class IncrementalData {
 public:
  UpgradeType upgradeType = UpgradeType::Add;
  std::vector<float> values{1.0f, 2.0f, 3.0f, 3.5f, 4.5f, 5.0f};
  std::vector<std::int32_t> priceValues{10, 12, 15, 20, 25};
  std::int32_t priceIncreaseValue = 0;
  std::int32_t valueMultiplier = 0;

  static std::string PrefsKey(UpgradeType type) { return "UpgradeIndex_" + UpgradeTypeName(type); }
  static std::string AssetName(UpgradeType type) { return "IncrementalData_" + UpgradeTypeName(type); }

  // The stored level index; writing stores at once.
  std::int32_t CurrentIndex() const;
  void SetCurrentIndex(std::int32_t value);
  float CurrentValue() const { return CalculateValue(); }
  std::int32_t CurrentPrice() const { return CalculatePrice(); }
  std::int32_t MaxLevel() const { return static_cast<std::int32_t>(values.size()); }

  // Past the table the value grows by valueMultiplier per level, and the price by triangular steps
  // of priceIncreaseValue (+1, +3, +6, ... times it), saturating at the largest 32-bit price.
  float CalculateValue() const;
  // The value at level index `index` (CalculateValue is the value at the stored one).
  float ValueAt(std::int32_t index) const;
  std::int32_t CalculatePrice() const;

  // What is wrong with the tables (empty, or a negative price), or empty when they are sound.
  std::string Problem() const;

  // The asset of that type. A missing or broken asset, or one whose tables are unsound, logs an
  // error and gives the default tables for the type.
  static IncrementalData Load(UpgradeType type);
};

void to_json(nlohmann::json& j, const IncrementalData& d);
void from_json(const nlohmann::json& j, IncrementalData& d);

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
