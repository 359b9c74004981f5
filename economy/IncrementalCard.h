#pragma once
// Upgrade cards: a price and a level on screen, dimmed while the upgrade cannot be bought; a tap on
// the buy button spends the price through the money counter and raises the stored level.
//   IncrementalCard           the level as "Lv.N"
//   IncrementalFiniteCard     stops at the end of its value table and then shows its max text
//   IncrementalLevelBarCard   the level as a row of bars instead of a label
#include <functional>
#include <memory>
#include <vector>

#include "economy/IncrementalData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace QuarnLoft::UI::Scripts::IncrementalUI {

class IncrementalCard : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> currencyButton;
  engine::Ref<engine::ui::Text> priceText;
  engine::Ref<engine::ui::Text> levelText;
  // What the upgrade does now and after the next purchase (UpgradeEffects::Describe); optional.
  engine::Ref<engine::ui::Text> effectText;
  // The overlay shown while the card cannot be bought (it must not take the pointer, so that a tap
  // on a dimmed card still reaches the button and plays the refusal).
  engine::Ref<engine::GameObject> disabledCard;
  std::shared_ptr<IncrementalData> incrementalData;

  // Raised after a purchase; OnCurrency replaces it.
  std::function<void()> OnCurrencyPurchase;

  IncrementalCard* UpdateCardData();
  virtual void CheckForMoney();
  virtual IncrementalCard* OnCurrency(std::function<void()> action);
  virtual void OnDisabledCardClicked();
  // Bound to the buy button.
  virtual void CurrencyPurchase();
  virtual void SetLevel();

  bool IsDimmed() const { return disabledCard && disabledCard->activeSelf(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void SetDisabled(bool shown);
  void FailClickAnim();
  void SuccessClickAnim();

 private:
  engine::Subscriptions _moneySubscription;
  engine::Subscriptions _buttonSubscription;
};

class IncrementalFiniteCard : public IncrementalCard {
 public:
  // Authored: hidden once the maximum level is reached, and the object shown then.
  std::vector<engine::Ref<engine::GameObject>> closeOnMax;
  engine::Ref<engine::GameObject> maxText;

  void CheckForMoney() override;
  void SetLevel() override;
  virtual void ToggleMax(bool value);

  bool IsMaxedOut() const { return _maxedOut; }

 protected:
  bool _maxedOut = false;
};

class IncrementalLevelBarCard : public IncrementalFiniteCard {
 public:
  // Authored: one object per level; bar j shows from level index j on (level 1 shows one bar), and
  // every bar shows at the maximum.
  std::vector<engine::Ref<engine::GameObject>> levelBarObjects;

  void SetLevel() override;
};

}  // namespace QuarnLoft::UI::Scripts::IncrementalUI
