#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationCurve.h"
#include "engine/render/Color.h"
#include "engine/ui/Image.h"

namespace Quarn::Loft::UI::InGame {

// A gradient bar: the image's fill follows a value out of maxValue, tweened along a curve; the
// material's four corner colours give the gradient.
class FillBar : public engine::Component {
 public:
  engine::Event<> OnComplete;

  // Authored.
  engine::Ref<engine::ui::Image> fillImage;
  engine::Color startColor{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color endColor{0.0f, 1.0f, 0.0f, 1.0f};
  engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

  static std::int32_t TopLeftColor();
  static std::int32_t TopRightColor();
  static std::int32_t BottomLeftColor();
  static std::int32_t BottomRightColor();

  void Awake() override;

  void SetupFillBar(float maxFill, bool isReverse);
  void ChangeFillBar(float value, float time);
  void SetFillBar(float value, float time);
  void Fill();
  void UpdateFillBar(float value, float time);

  float CurrentAmount() const { return currentAmount; }
  float MaxValue() const { return maxValue; }

 private:
  float startFillAmount = 0.0f;
  float endFillAmount = 1.0f;
  float maxValue = 1.0f;
  float currentAmount = 0.0f;
};

}  // namespace Quarn::Loft::UI::InGame
