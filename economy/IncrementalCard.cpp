/*
 * Runs an upgrade card from tap to stored level. The buy button leads to CurrencyPurchase, which
 * pays through the money counter, raises the level index and redraws the card, while the money
 * event re-checks the dimming whenever the stored money changes. CheckForMoney and SetLevel are
 * virtual, and the finite and bar cards hook their maximum in there. Awake has to run before the
 * rest, as it makes sure there is data to read.
 */
#include "economy/IncrementalCard.h"

#include <string>

#include "economy/CurrencyUI.h"
#include "economy/GameEconomy.h"
#include "economy/MoneyFormatter.h"
#include "economy/UpgradeEffects.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/tween/TweenShortcuts.h"
#include "shell/HapticManager.h"
#include "shell/UIManager.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

using Quarn::Loft::Economy::GameEconomy;

namespace {
// Looked up on each purchase; null when there is no manager or its panel is not a CurrencyUI.
Quarn::Loft::UI::Currency::CurrencyUI* Counter() {
  auto* manager = Quarn::Loft::UI::UIManager::Instance();
  return manager ? dynamic_cast<Quarn::Loft::UI::Currency::CurrencyUI*>(manager->CurrencyUI()) : nullptr;
}
}  // namespace

void IncrementalCard::Awake() {
  Quarn::Loft::Economy::EnsureEconomyResetHook();
  // The other methods use incrementalData without a test, so missing data is replaced by the
  // default tables here.
  if (!incrementalData) {
    engine::Debug::LogError("IncrementalCard " + gameObject()->name + " has no upgrade data", this);
    incrementalData = std::make_shared<IncrementalData>();
  }
  if (currencyButton) _buttonSubscription.Add(currencyButton->onClick, [this] { CurrencyPurchase(); });
  else engine::Debug::LogError("IncrementalCard " + gameObject()->name + " has no buy button", this);
  UpdateCardData();
}

void IncrementalCard::OnEnable() {
  // The card does not listen while disabled, so the money may have changed since; it is checked
  // once before subscribing again.
  CheckForMoney();
  _moneySubscription.Add(GameEconomy::OnPlayerMoneyUpdate, [this] { CheckForMoney(); });
}

void IncrementalCard::OnDisable() { _moneySubscription.Clear(); }

IncrementalCard* IncrementalCard::UpdateCardData() {
  CheckForMoney();
  if (priceText) priceText->text = MoneyFormatter::FormatMoney(incrementalData->CurrentPrice());
  if (effectText) effectText->text = UpgradeEffects::Describe(*incrementalData);
  // Comes last because a finite card settles its maximum here and then repeats the money check,
  // which the call above made with the earlier flag.
  SetLevel();
  return this;
}

IncrementalCard* IncrementalCard::OnCurrency(std::function<void()> action) {
  OnCurrencyPurchase = std::move(action);
  return this;
}

void IncrementalCard::SetDisabled(bool shown) {
  if (disabledCard) disabledCard->SetActive(shown);
}

void IncrementalCard::CheckForMoney() {
  SetDisabled(!GameEconomy::HasPlayerEnoughMoney(static_cast<float>(incrementalData->CurrentPrice())));
}

void IncrementalCard::SetLevel() {
  if (levelText) levelText->text = "Lv." + std::to_string(incrementalData->CurrentIndex() + 1);
}

void IncrementalCard::OnDisabledCardClicked() { FailClickAnim(); }

void IncrementalCard::CurrencyPurchase() {
  // The overlay's state is the test, as CheckForMoney last set it. SpendMoney still compares the
  // price with the stored money itself.
  if (IsDimmed()) {
    OnDisabledCardClicked();
    return;
  }
  auto* counter = Counter();
  if (!counter) {
    engine::Debug::LogError("IncrementalCard: no money counter to pay through; nothing is bought", this);
    OnDisabledCardClicked();
    return;
  }
  {
    // The price taken and the level given are stored as one, as a win's counters and reward are: a
    // crash between them keeps both or neither. The level only rises for money actually taken.
    engine::PlayerPrefs::Batch stored;
    if (!counter->SpendMoney(static_cast<float>(incrementalData->CurrentPrice()), true)) {
      UpdateCardData();
      OnDisabledCardClicked();
      return;
    }
    incrementalData->SetCurrentIndex(incrementalData->CurrentIndex() + 1);
  }
  // The money event inside SpendMoney came while the old level still stood, so the card must be
  // checked again. With 21 stored and default prices, buying at 10 leaves 11, which covers the old
  // price but not the next one, 12, and the card dims only now.
  UpdateCardData();
  SuccessClickAnim();
  if (OnCurrencyPurchase) OnCurrencyPurchase();
}

void IncrementalCard::FailClickAnim() {
  engine::CompleteTweens(transform());
  engine::ShakeRotation(transform(), 0.2f, 20.0f, 6, 10.0f, true);
  Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::HeavyImpact);
}

void IncrementalCard::SuccessClickAnim() {
  engine::CompleteTweens(transform());
  engine::ShakeRotation(transform(), 0.25f, 10.0f, 3, 90.0f, true);
  // Two yoyo loops of 0.2 s shrink the card to 0.8 and bring it back to its starting scale.
  engine::ScaleTo(transform(), 0.8f, 0.2f).SetLoops(2, engine::LoopType::Yoyo).SetEase(engine::Ease::Linear);
  Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::MediumImpact);
}

void IncrementalFiniteCard::CheckForMoney() {
  // A card at its maximum stays dimmed however much money is stored.
  SetDisabled(!(GameEconomy::PlayerMoney() >= static_cast<float>(incrementalData->CalculatePrice()) && !_maxedOut));
}

void IncrementalFiniteCard::SetLevel() {
  IncrementalCard::SetLevel();
  ToggleMax(incrementalData->CurrentIndex() >= static_cast<std::int32_t>(incrementalData->values.size()));
}

void IncrementalFiniteCard::ToggleMax(bool value) {
  for (auto& go : closeOnMax)
    if (go) go->SetActive(!value);
  // Set before the check below, which reads it.
  _maxedOut = value;
  CheckForMoney();
  if (maxText) maxText->SetActive(value);
}

// Does not call the base versions, so no "Lv." label is written. With fewer bars than values it
// stops before touching the bars or the maximum.
void IncrementalLevelBarCard::SetLevel() {
  if (levelBarObjects.size() < incrementalData->values.size()) {
    engine::Debug::LogError("Max level should be less or equal than total level bar objects!", this);
    return;
  }
  const std::int32_t index = incrementalData->CurrentIndex();
  // The size is cast to a signed type before 1 is taken off, so an empty list gives -1 instead of
  // wrapping round. With six bars, index 2 lights the first three and index 5 is the maximum.
  const bool max = index >= static_cast<std::int32_t>(levelBarObjects.size()) - 1;
  // The bars count the levels reached, the first included, so the maximum lights them all.
  for (std::size_t j = 0; j < incrementalData->values.size(); ++j)
    if (levelBarObjects[j]) levelBarObjects[j]->SetActive(max || static_cast<std::int32_t>(j) <= index);
  ToggleMax(max);
}

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
