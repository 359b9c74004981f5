/*
 * Loads an upgrade's tables, checks them, and works out the value and price for a level, going on
 * by formula past the end of each table. The level is not held in the object but read from the
 * prefs store at each call, so objects of the same type share it. Load falls back to the built-in
 * tables when the asset cannot be used, and the JSON functions at the end translate between the
 * asset's text and the fields.
 */
#include "economy/IncrementalData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"

// The name is part of the prefs key and of the asset name, so changing a spelling here would lose
// the stored levels and the asset. A value outside the enumeration falls through the switch and is
// given as its number.
std::string UpgradeTypeName(UpgradeType type) {
  switch (type) {
    case UpgradeType::Add: return "Add";
    case UpgradeType::Income: return "Income";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

// Must mirror UpgradeTypeName. The match is exact, case included.
std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name) {
  if (name == "Add") return UpgradeType::Add;
  if (name == "Income") return UpgradeType::Income;
  return std::nullopt;
}

namespace QuarnLoft::UI::Scripts::IncrementalUI {

namespace {
// A stored index below 0 can only come from a damaged store; the tables are read from level 0 then.
std::int32_t TableIndex(std::int32_t index) { return std::max<std::int32_t>(index, 0); }
}  // namespace

std::int32_t IncrementalData::CurrentIndex() const { return engine::PlayerPrefs::GetInt(PrefsKey(upgradeType), 0); }

// Stores the index as given, without a range check; the table lookups treat a negative one as 0.
void IncrementalData::SetCurrentIndex(std::int32_t value) { engine::PlayerPrefs::SetInt(PrefsKey(upgradeType), value); }

float IncrementalData::CalculateValue() const { return ValueAt(CurrentIndex()); }

float IncrementalData::ValueAt(std::int32_t index) const {
  if (values.empty()) {
    engine::Debug::LogError("IncrementalData " + UpgradeTypeName(upgradeType) + ": no values");
    return 0.0f;
  }
  const std::int64_t i = TableIndex(index);
  const auto length = static_cast<std::int64_t>(values.size());
  if (i < length) return values[static_cast<std::size_t>(i)];
  // The first index past the table already counts as one step. With the default six values, ending
  // in 5, and a multiplier of 2, index 6 gives 7 and index 7 gives 9. The product of two 32-bit
  // ranges fits in 64 bits.
  const std::int64_t steps = static_cast<std::int64_t>(valueMultiplier) * (i - length + 1);
  return values.back() + static_cast<float>(steps);
}

std::int32_t IncrementalData::CalculatePrice() const {
  if (priceValues.empty()) {
    engine::Debug::LogError("IncrementalData " + UpgradeTypeName(upgradeType) + ": no prices");
    return std::numeric_limits<std::int32_t>::max();  // never free by mistake
  }
  const std::int64_t i = TableIndex(CurrentIndex());
  const auto length = static_cast<std::int64_t>(priceValues.size());
  if (i < length) return priceValues[static_cast<std::size_t>(i)];
  // The number of levels past the last price. With the default table, ending in 25 at index 4, and
  // a step of 10, index 5 has k = 1 and costs 35, index 6 costs 25 + 30 = 55 and index 7 costs 25
  // + 60 = 85.
  const std::int64_t k = i - (length - 1);
  // 64-bit so that a long run of purchases cannot wrap the price round to a negative one; past 64
  // bits too (a stored level above ~1.36 billion) the price saturates rather than overflow.
  const std::int64_t far = priceIncreaseValue < 0 ? std::numeric_limits<std::int64_t>::min()
                                                  : std::numeric_limits<std::int64_t>::max();
  std::int64_t grow = 0, price = 0;
  // k stays below 2^31, so k * (k + 1) itself fits in 64 bits; only the multiplication by the step
  // and the addition after it need the overflow check.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(priceIncreaseValue), k * (k + 1) / 2, &grow)) grow = far;
  if (__builtin_add_overflow(static_cast<std::int64_t>(priceValues.back()), grow, &price)) price = far;
  // Clamped before the cast, because narrowing a larger number would keep only its low bits and
  // could turn a huge price negative.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(price, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Reports the first problem found. A negative price would pass the card's money check and then be
// refused by SpendMoney, and a negative step leads there in time: from 25 with a step of -10, the
// second level past the table would cost -5.
std::string IncrementalData::Problem() const {
  if (values.empty()) return "the value table is empty";
  if (priceValues.empty()) return "the price table is empty";
  for (std::int32_t p : priceValues)
    if (p < 0) return "the price table holds a negative price (" + std::to_string(p) + ")";
  if (priceIncreaseValue < 0) return "the price step is negative";
  return "";
}

IncrementalData IncrementalData::Load(UpgradeType type) {
  IncrementalData fallback;
  fallback.upgradeType = type;
  const std::string name = AssetName(type);
  auto loaded = engine::Resources::Load<IncrementalData>(name);
  if (!loaded) {
    engine::Debug::LogError("IncrementalData: asset \"" + name + "\" is missing or broken; the default tables are used");
    return fallback;
  }
  if (loaded->upgradeType != type) {
    engine::Debug::LogError("IncrementalData: asset \"" + name + "\" describes " + UpgradeTypeName(loaded->upgradeType) +
                            "; it is read as " + UpgradeTypeName(type));
    // The tables are kept but the type is forced to the requested one, since it selects the prefs
    // key; otherwise a purchase would raise the level of the other upgrade.
    loaded->upgradeType = type;
  }
  if (std::string problem = loaded->Problem(); !problem.empty()) {
    engine::Debug::LogError("IncrementalData: asset \"" + name + "\": " + problem + "; the default tables are used");
    return fallback;
  }
  return *loaded;
}

void to_json(nlohmann::json& j, const IncrementalData& d) {
  j = nlohmann::ordered_json{{"upgradeType", UpgradeTypeName(d.upgradeType)},
                             {"values", d.values},
                             {"priceValues", d.priceValues},
                             {"priceIncreaseValue", d.priceIncreaseValue},
                             {"valueMultiplier", d.valueMultiplier}};
}

// A missing key leaves its field as it was, so a partial asset keeps the defaults for the rest. A
// key that is present replaces the whole table, and a value of the wrong JSON kind throws.
void from_json(const nlohmann::json& j, IncrementalData& d) {
  if (auto it = j.find("upgradeType"); it != j.end()) {
    // The name, or the enumeration's number.
    if (it->is_number_integer()) {
      const auto n = it->get<std::int32_t>();
      // Checked before the cast, which would accept any number without complaint.
      if (n != 0 && n != 1) throw std::invalid_argument("unknown upgradeType " + std::to_string(n));
      d.upgradeType = static_cast<UpgradeType>(n);
    } else {
      auto t = UpgradeTypeFromName(it->get<std::string>());
      if (!t) throw std::invalid_argument("unknown upgradeType \"" + it->get<std::string>() + "\"");
      d.upgradeType = *t;
    }
  }
  if (auto it = j.find("values"); it != j.end()) d.values = it->get<std::vector<float>>();
  if (auto it = j.find("priceValues"); it != j.end()) d.priceValues = it->get<std::vector<std::int32_t>>();
  if (auto it = j.find("priceIncreaseValue"); it != j.end()) d.priceIncreaseValue = it->get<std::int32_t>();
  if (auto it = j.find("valueMultiplier"); it != j.end()) d.valueMultiplier = it->get<std::int32_t>();
}

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
