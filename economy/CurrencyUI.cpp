/*
 * Stores every change of the player's money through GameEconomy first, then shows it with routines
 * and tweens. An earning or a spend reads the stored amount into currentMoney, sets nextMoney to
 * the new total and writes the store; the text then moves from one to the other. Both fields are
 * shared by all running animations, and each routine that earns ends on nextMoney as it stands
 * then, so overlapping earnings finish on the newest total. Initialize has to come first, because
 * it finds the label and fills the pool that the flying and falling icons are taken from.
 */
#include "economy/CurrencyUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/ObjectPooler.h"
#include "economy/GameEconomy.h"
#include "economy/MoneyFormatter.h"
#include "economy/MoneyIconGroup.h"
#include "economy/UpgradeEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITweens.h"
#include "shell/InGameUI.h"
#include "shell/MoneyLink.h"

namespace Quarn::Loft::UI::Currency {

using Economy::GameEconomy;

namespace {

// The amount is stored even when the panel is null or of another type; a null panel is passed over
// without an error, and the result is true either way.
bool LinkedAddMoney(UIPanel* panel, float amount, bool isAnimated) {
  if (auto* currency = dynamic_cast<CurrencyUI*>(panel)) {
    currency->AddMoney(amount, isAnimated);
    return true;
  }
  if (panel) engine::Debug::LogError("The money panel is not a money counter; the amount is stored without it", panel);
  GameEconomy::AdjustPlayerMoney(amount);
  return true;
}

// The shell's win reward reaches the counter through this link, and is multiplied by the Income
// upgrade through the other, both filled as soon as the economy is in the program (and again by
// every counter that initialises).
void Link() {
  MoneyLink::AddMoney = &LinkedAddMoney;
  MoneyLink::WinRewardMultiplier = &QuarnLoft::UI::Scripts::IncrementalUI::UpgradeEffects::WinRewardMultiplier;
}
// Runs Link while the program's globals are initialised, so the shell can call through the link
// before any counter exists.
const bool kLinked = [] {
  Link();
  return true;
}();

// Icons per flight: one, or with `multiple` one per unit of money up to `cap` (one below 1).
float IconCount(float amount, bool multiple, float cap) {
  if (!multiple) return 1.0f;
  // With a cap of 10, an amount of 0.5 gives one icon, 7 gives seven and 50 gives ten. The result
  // is never below 1 here, so dividing the amount by it is defined.
  return amount < 1.0f ? 1.0f : std::min(amount, cap);
}

}  // namespace

void PunchScale(engine::Transform* t, float strength) {
  if (!t) return;
  // Finishing the running tweens first brings the scale back to rest; a punch started in the
  // middle of another would take the swollen scale as its base.
  engine::CompleteTweens(t);
  engine::PunchScale(t, glm::vec3(strength), 0.2f, 2, 0.5f);
}

void CurrencyUI::Initialize() {
  (void)kLinked;
  Link();
  Economy::EnsureEconomyResetHook();
  UIPanel::Initialize();
  InitializeReferences();
  transform()->SetSiblingIndex(100);
}

void CurrencyUI::InitializeReferences() {
  moneyIconGroup = GetComponentInChildren<MoneyIconGroup>(true);
  moneyText = nullptr;
  if (auto* holder = InGame::InGameUI::FindByName(transform(), MoneyTextName))
    moneyText = holder->GetComponentInChildren<engine::ui::Text>(true);
  if (!moneyText) engine::Debug::LogError("CurrencyUI: no label under \"" + std::string(MoneyTextName) + "\"", this);
  ShowMoney(GameEconomy::PlayerMoney());
  // The pool is filled only while the counter's own object is active; the label above is set in
  // either case.
  if (gameObject()->activeSelf()) {
    if (auto* pooler = Utilities::ObjectPooler::Instance())
      pooler->AddToPool(PoolTag, moneyIconPrefab, PoolSize);
    else
      engine::Debug::LogError("CurrencyUI: the scene has no object pooler for the money icons", this);
  }
}

void CurrencyUI::ShowMoney(float amount) {
  if (moneyText) moneyText->text = MoneyFormatter::FormatMoney(amount);
}

void CurrencyUI::PunchTarget(float strength) { PunchScale(target.Get(), strength); }

void CurrencyUI::AddMoney(float amount, bool isAnimated) {
  // A running count-down of a spend keeps writing currentMoney. It is finished before currentMoney
  // is read afresh, so that its last value cannot overwrite the new one.
  engine::Tweens::Complete(MoneyAnimationId, false);
  // Stored before anything is shown: the routine below only animates.
  currentMoney = GameEconomy::PlayerMoney();
  nextMoney = currentMoney + amount;
  GameEconomy::AdjustPlayerMoney(amount);
  if (gameObject()->activeInHierarchy()) StartCoroutine(AddMoneyCoroutine(amount, isAnimated));
  else ShowMoney(nextMoney);
}

engine::Routine CurrencyUI::AddMoneyCoroutine(float /*amount*/, bool isAnimated) {
  if (isAnimated) {
    if (moneyIconGroup) moneyIconGroup->Init();
    // Five sixths of the duration, 1.25 s at the default 1.5 s, in real time. Without animation
    // the text changes with no wait.
    co_await engine::WaitForSecondsRealtime(moneyAnimationDuration * 5.0f / 6.0f);
  }
  if (moneyText) PunchScale(moneyText->transform(), 0.4f);
  // Read after the wait, so a change of money made meanwhile is already included.
  ShowMoney(nextMoney);
  PunchTarget(0.8f);
}

void CurrencyUI::AddMoney(float amount, const glm::vec3& from, bool multiple) {
  if (amount == 0.0f) return;
  currentMoney = GameEconomy::PlayerMoney();
  nextMoney = currentMoney + amount;
  GameEconomy::AdjustPlayerMoney(amount);
  if (gameObject()->activeInHierarchy()) StartCoroutine(AddMoneyCoroutine(amount, from, multiple));
  else ShowMoney(nextMoney);
}

// The position is taken by value because the routine outlives the call that started it; a
// reference could dangle after the first wait.
engine::Routine CurrencyUI::AddMoneyCoroutine(float amount, glm::vec3 fromPosition, bool multiple) {
  glm::vec3 start = fromPosition;
  if (engine::Camera* camera = cam()) start = camera->WorldToScreenPoint(fromPosition);
  else engine::Debug::LogWarning("CurrencyUI: no main camera; the icons start at the given point as it is", this);
  start.z = 0.0f;

  const float count = IconCount(amount, multiple, 10.0f);
  const float worth = amount / count;
  auto* pooler = Utilities::ObjectPooler::Instance();
  // Without a pooler or a target no icon flies, but the waits still run and the final total is
  // still shown.
  for (int i = 0; static_cast<float>(i) < count; ++i) {
    engine::GameObject* icon = pooler ? pooler->Spawn(PoolTag, start, transform()) : nullptr;
    if (icon && target) {
      icon->transform()->SetLocalScale(glm::vec3(1.0f));
      // The icon may be gone by the time it lands, so the callback keeps a Ref and tests it
      // instead of holding the bare pointer.
      engine::Ref<engine::GameObject> iconRef(icon);
      engine::MoveTo(icon->transform(), target->position(), moneyAnimationDuration)
          .SetEase(engine::Ease::InBack)
          .OnComplete([this, iconRef, worth] {
            currentMoney += worth;
            PunchTarget(0.9f);
            if (iconRef) iconRef->SetActive(false);
            // Shows the point halfway between the money landed so far and the total. Earning 50 on
            // top of 100 with ten icons, the first landing makes currentMoney 105 and shows 127.5;
            // the tenth makes it 150 and shows 150.
            ShowMoney(currentMoney + (nextMoney - currentMoney) * 0.5f);
          });
    }
    co_await engine::WaitForSecondsRealtime(0.04f);
  }
  // Covers the flight of the last icon. Ten icons start within 0.36 s and the last lands at about
  // 1.86 s, while this wait ends at about 1.9 s.
  co_await engine::WaitForSecondsRealtime(moneyAnimationDuration);
  ShowMoney(nextMoney);
}

// Adds 50, flown from the world's origin as ten icons worth 5 each.
void CurrencyUI::Add100K() { AddMoney(50.0f, glm::vec3(0.0f), true); }

bool CurrencyUI::SpendMoney(float amount, bool isAnimated) {
  if (!std::isfinite(amount) || amount < 0.0f) {
    // A spend never gives money: a negative price would be an earning nobody counted.
    engine::Debug::LogError("CurrencyUI: refused to spend " + std::to_string(amount), this);
    return false;
  }
  const float stored = GameEconomy::PlayerMoney();
  // Spending exactly what is stored is allowed and leaves 0.
  if (stored - amount < 0.0f) {
    engine::Debug::LogWarning("Not enough money", this);
    return false;
  }
  currentMoney = stored;
  nextMoney = stored - amount;
  GameEconomy::AdjustPlayerMoney(-amount);
  engine::Tweens::Complete(MoneyAnimationId, false);
  // The tween drives currentMoney through the two lambdas towards the total known now, while the
  // completion shows nextMoney as it is at that moment. The link ties the tween to the game
  // object, since the lambdas use this object.
  engine::Tweens::To([this] { return currentMoney; }, [this](float v) { currentMoney = v; }, nextMoney,
                      moneyAnimationDuration)
      .SetEase(engine::Ease::OutCubic)
      .SetId(MoneyAnimationId)
      .SetLink(gameObject())
      // Whole amounts while counting: a running "298.46" would flicker and shrink to fit.
      .OnUpdate([this] { ShowMoney(std::round(currentMoney)); })
      .OnComplete([this] { ShowMoney(nextMoney); });
  // The flag governs only the falling icons; the text counts down in either case.
  if (isAnimated && gameObject()->activeInHierarchy()) StartCoroutine(SpendMoneyCoroutine(amount));
  return true;
}

engine::Routine CurrencyUI::SpendMoneyCoroutine(float amount) {
  const float count = IconCount(amount, true, 6.0f);
  auto* pooler = Utilities::ObjectPooler::Instance();
  for (int i = 0; static_cast<float>(i) < count; ++i) {
    engine::GameObject* icon = (pooler && target) ? pooler->Spawn(PoolTag, target.Get()) : nullptr;
    auto* image = icon ? icon->GetComponentInChildren<engine::ui::Image>(true) : nullptr;
    if (image) {
      engine::Transform* t = image->transform();
      t->SetLocalScale(glm::vec3(1.0f));
      // The rotation below loops without end, so the end of the fall stops it by this id. The
      // index keeps one icon's landing from stopping the others of the same spend.
      const std::string rotateId = "moneyRotate" + std::to_string(i);
      const glm::vec3 fall{engine::Random::Range(-100.0f, 100.0f), -engine::Random::Range(200.0f, 300.0f), 0.0f};
      engine::LocalMoveTo(t, fall, moneyAnimationDuration)
          .SetEase(engine::Ease::OutCubic)
          .OnComplete([rotateId] { engine::Tweens::Kill(rotateId); });
      engine::LocalRotateTo(t, {0.0f, 0.0f, 360.0f}, engine::Random::Range(0.5f, 1.0f),
                            engine::RotateMode::FastBeyond360)
          .SetEase(engine::Ease::OutCubic)
          .SetLoops(-1, engine::LoopType::Incremental)
          .SetId(rotateId);
      engine::Ref<engine::ui::Image> imageRef(image);
      engine::ui::FadeTo(image, 0.0f, moneyAnimationDuration).OnComplete([imageRef] {
        if (!imageRef) return;
        imageRef->gameObject()->SetActive(false);
        // The faded image goes back to full alpha once hidden, or its next use would start
        // invisible.
        imageRef->color.a = 1.0f;
      });
    }
    co_await engine::WaitForSecondsRealtime(0.1f);
  }
}

}  // namespace Quarn::Loft::UI::Currency
