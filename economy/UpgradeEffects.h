#pragma once
// What the upgrades change in play, read from their stored levels and value tables.
//   Income: a won level pays the win reward times Income's value (x1, x1.5, x2, ... x4).
//   Add:    every score lock of the board opens at its score divided by Add's value, rounded up
//           (at x2 a padlock of 18 opens at 9); the board is built with the lowered numbers, so an
//           upgrade bought during a level counts from the next level on.
// The level an effect reads is held at the last one its card sells (Add: one past its table, where
// the finite card stops; Income: its last bar), so a damaged store cannot give more than that.
#include <cstdint>
#include <string>

#include "economy/IncrementalData.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

class UpgradeEffects {
 public:
  // The highest level index whose value an upgrade's effect reads.
  static std::int32_t TopIndex(const IncrementalData& data);
  // The value the effect reads at the stored level (at least 1, and finite).
  static float EffectValue(const IncrementalData& data);

  static float WinRewardMultiplier();
  // The score at which a lock authored at `score` opens now (at least 1 when `score` is above 0).
  static std::int32_t LockScore(std::int32_t score);

  // The card's line: the effect now and, below the top, after the next purchase
  // ("win reward x1 -> x1.5", "lock scores 50% -> 40%").
  static std::string Describe(const IncrementalData& data);
};

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
