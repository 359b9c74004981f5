/*
 * Turns an upgrade's level into a factor of at least 1 and into the card text that describes it.
 * Level reads pass through ValueAtLevel, which clamps the index first and then the value. Nothing
 * is cached here: the play effects load their data when called, while the others work on the data
 * they are given.
 */
#include "economy/UpgradeEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/io/NumberText.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

namespace {

// Values below 1 (a damaged table) would make a reward smaller or a lock dearer than without the
// upgrade; they count as 1.
float Sound(float v) { return std::isfinite(v) && v >= 1.0f ? v : 1.0f; }

float ValueAtLevel(const IncrementalData& data, std::int32_t index) {
  return Sound(data.ValueAt(std::clamp<std::int32_t>(index, 0, UpgradeEffects::TopIndex(data))));
}

std::string Times(float v) { return "\xc3\x97" + engine::ShortestText(v); }  // "×1.5"

std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(100.0 / v))) + "%"; }

}  // namespace

std::int32_t UpgradeEffects::TopIndex(const IncrementalData& data) {
  const std::int32_t max = data.MaxLevel();
  // The floor of 0 keeps the clamps elsewhere valid, since std::clamp needs its low bound not
  // above its high one.
  return std::max<std::int32_t>(0, data.upgradeType == UpgradeType::Income ? max - 1 : max);
}

float UpgradeEffects::EffectValue(const IncrementalData& data) { return ValueAtLevel(data, data.CurrentIndex()); }

float UpgradeEffects::WinRewardMultiplier() { return EffectValue(IncrementalData::Load(UpgradeType::Income)); }

std::int32_t UpgradeEffects::LockScore(std::int32_t score) {
  if (score <= 0) return score;
  const float v = EffectValue(IncrementalData::Load(UpgradeType::Add));
  // Rounds up, so a score of 10 at value 1.5 gives 7, not 6.
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(static_cast<double>(score) / v)));
}

std::string UpgradeEffects::Describe(const IncrementalData& data) {
  const std::int32_t index = std::clamp<std::int32_t>(data.CurrentIndex(), 0, TopIndex(data));
  const float now = ValueAtLevel(data, index);
  const bool top = index >= TopIndex(data);
  // At the top, index + 1 is clamped back, so this read stays in range and its result goes unused.
  const float next = ValueAtLevel(data, index + 1);
  if (data.upgradeType == UpgradeType::Income)
    return "win reward " + Times(now) + (top ? "" : " \xe2\x86\x92 " + Times(next));
  return "lock scores " + Percent(now) + (top ? "" : " \xe2\x86\x92 " + Percent(next));
}

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
