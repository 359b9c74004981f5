#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Main::Scripts::Sort::Goal {

// The level's score and the bar that shows it. The score counts a clear when its sprite sets off;
// the bar, its text, the shelves' unlocks and the win follow when the sprite lands.
class GoalBar : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::RectTransform> target;  // marker moved along the bar
  float startX = 0.0f;                            // marker's anchored x at fill 0
  float endX = 0.0f;                              // and at fill 1
  engine::Ref<engine::ui::Image> fillImage;
  engine::Ref<engine::ui::Text> goalText;

  static inline float CurrentGoal = 0.0f;
  // The score after each landing, never above the goal.
  static inline engine::Event<float> GoalUpdate;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // The marker rides the fill as it grows, not only when a clear sets off.
  void LateUpdate() override { SetTargetTransform(); }

  void FillImage(float value, float duration, engine::Ease ease);
  float Goal() const { return goal; }

  static void ResetStatics_();

 private:
  void SetText();
  void UpdateScore(float point);
  void Fill(float itemCount);
  void SetTargetTransform();
  void OnFilled();

  float goal = 0.0f;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort::Goal
