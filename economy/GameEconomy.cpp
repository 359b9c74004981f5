#include "economy/GameEconomy.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"

namespace Quarn::Loft::Economy {

float GameEconomy::PlayerMoney() { return engine::PlayerPrefs::GetFloat(PlayerMoneyKey, 0.0f); }

void GameEconomy::AdjustPlayerMoney(float amount) {
  if (!std::isfinite(amount)) {
    // A NaN would be stored as NaN and every later sum with it: the whole purse would be gone.
    engine::Debug::LogError("GameEconomy: refused a money change that is not a number (" + std::to_string(amount) + ")");
    return;
  }
  const float sum = PlayerMoney() + amount;
  engine::PlayerPrefs::SetFloat(PlayerMoneyKey, sum <= 0.0f ? 0.0f : sum);
  if (OnPlayerMoneyUpdate.HasSubscribers()) OnPlayerMoneyUpdate.Raise();
}

bool GameEconomy::HasPlayerEnoughMoney(float amount) { return amount <= PlayerMoney(); }

void ResetEconomyStatics() { GameEconomy::OnPlayerMoneyUpdate.Clear(); }

void EnsureEconomyResetHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  engine::Engine::AddResetHook([] { ResetEconomyStatics(); });
}

}  // namespace Quarn::Loft::Economy
