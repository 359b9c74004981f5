#pragma once
#include "engine/core/Event.h"

namespace Quarn::Loft::Economy {

// The stored money: one float in the prefs store, never negative.
class GameEconomy {
 public:
  static constexpr const char* PlayerMoneyKey = "PlayerMoney";

  // Read from the store on every call (0 when absent).
  static float PlayerMoney();
  // Stores PlayerMoney + amount, or 0 when that is 0 or less, then tells the listeners. An amount
  // that is not a finite number is refused with an error and changes nothing.
  static void AdjustPlayerMoney(float amount);
  static bool HasPlayerEnoughMoney(float amount);

  static inline engine::Event<> OnPlayerMoneyUpdate;
};

// Clears the economy's statics (events); the engine's reset runs it once installed.
void ResetEconomyStatics();
void EnsureEconomyResetHook();

}  // namespace Quarn::Loft::Economy
