#pragma once
// The money counter: earns and spends with animations (icons flying to the counter, a counting
// text, a punch of the counter icon). The stored amount always changes first and at once; the
// animations only show it, so quitting in the middle of one loses nothing.
#include <glm/vec3.hpp>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "shell/UIPanel.h"

namespace Quarn::Loft::UI::Currency {

class MoneyIconGroup;

class CurrencyUI : public UIPanel {
 public:
  static constexpr const char* MoneyTextName = "PlayerMoney";
  static constexpr const char* PoolTag = "MoneyIcon";
  static constexpr const char* MoneyAnimationId = "MoneyAnimation";
  static constexpr int PoolSize = 100;

  // Authored: the counter icon that flying icons aim at, and the flying icon's template.
  engine::Ref<engine::Transform> target;
  engine::Prefab moneyIconPrefab;
  float moneyAnimationDuration = 1.5f;

  // Panel set-up, references, then drawn above its siblings.
  void Initialize() override;
  void InitializeReferences();

  // Stores the amount, then (animated) plays the icon group and punches the text when it lands.
  void AddMoney(float amount, bool isAnimated);
  void AddMoney(float amount) { AddMoney(amount, false); }
  // Stores the amount, then flies icons from the screen point of `from` (a world position) to the
  // counter: one, or with `multiple` up to ten, each worth its share. An amount of 0 does nothing.
  void AddMoney(float amount, const glm::vec3& from, bool multiple = false);
  void Add100K();
  // Takes the amount if the stored money covers it (false, with the warning "Not enough money" and
  // nothing changed, if not), then counts the text down; animated, icons fall from the counter.
  bool SpendMoney(float amount, bool isAnimated);

  engine::Camera* cam() const { return engine::Camera::main(); }

  float CurrentMoney() const { return currentMoney; }
  float NextMoney() const { return nextMoney; }
  engine::ui::Text* MoneyText() const { return moneyText.Get(); }
  MoneyIconGroup* GetMoneyIconGroup() const { return moneyIconGroup.Get(); }

 private:
  engine::Routine AddMoneyCoroutine(float amount, bool isAnimated);
  engine::Routine AddMoneyCoroutine(float amount, glm::vec3 fromPosition, bool multiple);
  engine::Routine SpendMoneyCoroutine(float amount);
  void ShowMoney(float amount);
  void PunchTarget(float strength);

  engine::Ref<MoneyIconGroup> moneyIconGroup;
  engine::Ref<engine::ui::Text> moneyText;
  float currentMoney = 0.0f;
  float nextMoney = 0.0f;
};

// The panel's money change with a short punch (0.2 s, 2 vibrations, elasticity 0.5).
void PunchScale(engine::Transform* t, float strength);

}  // namespace Quarn::Loft::UI::Currency
