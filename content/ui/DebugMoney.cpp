/*
 * Gives the player money from debug buttons. Each add looks the scene's counter up afresh, since
 * scene changes can bring or remove it, and then reports the stored balance read back after the
 * add. The held button's component only keeps the timing and the growing amount; the add itself is
 * a callback set by AddDebugMoneyRows.
 */
#include "content/ui/DebugMoney.h"

#include <algorithm>
#include <string>

#include "content/ui/DebugPanel.h"
#include "economy/CurrencyUI.h"
#include "economy/GameEconomy.h"
#include "economy/MoneyFormatter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "shell/UIManager.h"

namespace content::ui {

namespace {
Quarn::Loft::UI::Currency::CurrencyUI* Counter() {
  auto* manager = Quarn::Loft::UI::UIManager::Instance();
  return manager ? dynamic_cast<Quarn::Loft::UI::Currency::CurrencyUI*>(manager->CurrencyUI()) : nullptr;
}

// A money text without the blank suffix's trailing space.
std::string Money(float amount) {
  std::string text = MoneyFormatter::FormatMoney(amount);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Report(const std::string& what) {
  if (auto* panel = DebugPanel::Instance())
    panel->ShowStatus(what + ": " + Money(Quarn::Loft::Economy::GameEconomy::PlayerMoney()) + " stored");
}
}  // namespace

void AddDebugMoney(float amount, bool isAnimated) {
  if (auto* counter = Counter()) counter->AddMoney(amount, isAnimated);
  else Quarn::Loft::Economy::GameEconomy::AdjustPlayerMoney(amount);
  Report("+" + Money(amount) + (Counter() ? "" : " (no counter here)"));
}

void AddDebugFlyingMoney() {
  if (auto* counter = Counter()) counter->Add100K();
  else Quarn::Loft::Economy::GameEconomy::AdjustPlayerMoney(50.0f);
  Report("+50 flying");
}

void DebugMoneyHold::Update() {
  const bool pressed = button && button->isPressed();
  if (!pressed) {
    _held = false;
    _amount = kDebugMoneyFirst;
    return;
  }
  // The first pressed frame adds at once; later frames wait for the interval in unscaled time, so
  // a paused game does not stop it.
  if (!_held) {
    _held = true;
    _sinceAdd = 0.0f;
  } else {
    _sinceAdd += engine::Time::unscaledDeltaTime;
    if (_sinceAdd < kDebugMoneyInterval) return;
    // Subtracting keeps the remainder: at 0.32 s, 0.02 s counts towards the next add. A long frame
    // still adds once, and its surplus is paid on the following frames.
    _sinceAdd -= kDebugMoneyInterval;
  }
  if (add) add(_amount);
  // Gives 10, 20, 40 and so on; the 17th add is 655360 and from the 18th on it stays at 1000000.
  _amount = std::min(_amount * 2.0f, 1e6f);
}

void AddDebugMoneyRows(DebugPanel* panel) {
  if (!panel) return;
  // The click does nothing, because the adds come from the component polling the button's pressed
  // state.
  auto* hold = panel->AddButton("HOLD: ADD MONEY", [] {});
  if (hold)
    hold->gameObject()->AddComponentWith<DebugMoneyHold>([hold](DebugMoneyHold& h) {
      h.button = hold;
      h.add = [](float amount) { AddDebugMoney(amount, false); };
    });
  panel->AddButtonRow({{"+100", [] { AddDebugMoney(100.0f, true); }},
                       {"+1000", [] { AddDebugMoney(1000.0f, false); }},
                       {"+50 FLYING", [] { AddDebugFlyingMoney(); }}});
}

}  // namespace content::ui
