/*
 * Flies a group's child icons to a target and hides them there. Init activates each icon, whose
 * OnEnable stores its position and starts the tweens; the move's end raises onComplete, and the
 * handler Init added punches the target and deactivates the icon. OnDisable then puts the icon
 * back, ready for the next flight.
 */
#include "economy/MoneyIconGroup.h"

#include "common/Helper.h"
#include "economy/CurrencyUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenShortcuts.h"
#include "shell/UIManager.h"

namespace Quarn::Loft::UI::Currency {

float MoneyIconAnimations::duration() const {
  if (auto* manager = UIManager::Instance())
    if (auto* currency = dynamic_cast<CurrencyUI*>(manager->CurrencyUI())) return currency->moneyAnimationDuration;
  return 1.5f;
}

void MoneyIconAnimations::OnEnable() {
  engine::Transform* t = transform();
  startPos = t->position();
  const float d = duration();
  const float turn = static_cast<float>(engine::Random::Range(180, 720));
  engine::LocalRotateTo(t, {0.0f, 0.0f, turn}, d, engine::RotateMode::LocalAxisAdd).SetEase(engine::Ease::InExpo);
  // Without a target the icon only spins, and onComplete is not raised.
  if (!target) return;
  engine::MoveTo(t, target->position(), d).SetEase(engine::Ease::InBack).OnComplete([this] { onComplete.Raise(); });
}

void MoneyIconAnimations::OnDisable() { transform()->SetPosition(startPos); }

void MoneyIconGroup::OnEnable() {
  if (anims.empty()) CollectIcons();
}

void MoneyIconGroup::CollectIcons() {
  anims.clear();
  for (engine::Transform* child : transform()->Children_()) {
    if (auto* icon = child->gameObject()->GetComponent<MoneyIconAnimations>()) {
      icon->target = target;
      anims.emplace_back(icon);
    }
  }
}

void MoneyIconGroup::Init() {
  if (anims.empty()) CollectIcons();
  for (auto& icon : anims) {
    if (!icon) continue;
    MoneyIconAnimations* self = icon.Get();
    self->gameObject()->SetActive(true);
    // Clearing first leaves one handler per icon however often Init runs; otherwise a later flight
    // would punch the target several times per arrival.
    self->onComplete.Clear();
    self->onComplete.Add([this, self] {
      PunchScale(target.Get(), 0.9f);
      self->gameObject()->SetActive(false);
    });
  }
  if (gameObject()->activeInHierarchy())
    StartCoroutine(Helper::InvokeAction(
        [this] {
          // Punches from several arrivals can overlap, so the target's scale is set back to
          // exactly 1 after the delay.
          if (target) target->SetLocalScale(glm::vec3(1.0f));
        },
        2.5f));
}

}  // namespace Quarn::Loft::UI::Currency
