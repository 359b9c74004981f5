/*
 * Maps a running amount onto the image's fill and tweens towards it. SetupFillBar sets the maximum
 * and the direction and zeroes the amount; ChangeFillBar adds to it, SetFillBar replaces it, and
 * both go through UpdateFillBar, which starts the tween.
 */
#include "shell/FillBar.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UITweens.h"

namespace Quarn::Loft::UI::InGame {

std::int32_t FillBar::TopLeftColor() {
  static const std::int32_t id = engine::Shader::PropertyToID("_TopLeftColor");
  return id;
}
std::int32_t FillBar::TopRightColor() {
  static const std::int32_t id = engine::Shader::PropertyToID("_TopRightColor");
  return id;
}
std::int32_t FillBar::BottomLeftColor() {
  static const std::int32_t id = engine::Shader::PropertyToID("_BottomLeftColor");
  return id;
}
std::int32_t FillBar::BottomRightColor() {
  static const std::int32_t id = engine::Shader::PropertyToID("_BottomRightColor");
  return id;
}

void FillBar::Awake() {
  if (!fillImage) return;
  fillImage->SetFillAmount(startFillAmount);
  if (!fillImage->material) fillImage->material = engine::Material::Create("FillBar");
  auto& material = *fillImage->material;
  // Both left corners take the start colour and both right ones the end colour, so the gradient
  // runs from left to right.
  material.SetColor(TopLeftColor(), startColor);
  material.SetColor(BottomLeftColor(), startColor);
  material.SetColor(TopRightColor(), endColor);
  material.SetColor(BottomRightColor(), endColor);
}

void FillBar::SetupFillBar(float maxFill, bool isReverse) {
  startFillAmount = isReverse ? 1.0f : 0.0f;
  endFillAmount = isReverse ? 0.0f : 1.0f;
  maxValue = maxFill;
  if (fillImage) fillImage->SetFillAmount(startFillAmount);
  currentAmount = 0.0f;
}

void FillBar::ChangeFillBar(float value, float time) {
  currentAmount += value;
  UpdateFillBar(currentAmount, time);
}

void FillBar::SetFillBar(float value, float time) {
  currentAmount = value;
  UpdateFillBar(value, time);
}

void FillBar::Fill() {
  currentAmount = 1.0f;
  UpdateFillBar(1.0f, 1.0f);
}

void FillBar::UpdateFillBar(float value, float time) {
  if (maxValue == 0.0f || !fillImage) return;
  const float target = value / maxValue;
  engine::CompleteTweens(fillImage.Get());
  // A reversed bar runs from 1 to 0: 3 out of 10 gives 1 + (0 - 1) * 0.3 = 0.7. Only the fill is
  // clamped; target keeps its overshoot, so 12 out of 10 still counts as complete.
  const float amount = startFillAmount + (endFillAmount - startFillAmount) * std::clamp(target, 0.0f, 1.0f);
  // The tween may outlive the bar, so the callback holds a Ref and tests it first.
  engine::Ref<FillBar> self = this;
  engine::ui::FillAmountTo(fillImage.Get(), amount, time).SetEase(animationCurve).OnComplete([self, target] {
    if (self && target >= 1.0f) self->OnComplete.Raise();
  });
}

}  // namespace Quarn::Loft::UI::InGame
