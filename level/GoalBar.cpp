/*
 * Keeps the running score and moves the bar towards the goal. While enabled it listens to three
 * ScoreAnimationHandler events: UpdateScore only adds points, Fill caps the score, announces it
 * and starts the bar's tween, and BeforeScore places the marker. The score is static, so it
 * outlives the component until Start or ResetStatics_ sets it to 0.
 */
#include "level/GoalBar.h"

#include <cmath>
#include <string>

#include "common/TimeUtilities.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UITweens.h"
#include "level/ReferenceManager.h"
#include "level/ScoreAnimationHandler.h"
#include "shell/UIManager.h"

namespace Main::Scripts::Sort::Goal {

void GoalBar::OnEnable() {
  auto* manager = ReferenceManager::Instance();
  auto* level = manager ? manager->GetCurrentLevelData() : nullptr;
  if (level)
    goal = level->goal;
  else
    engine::Debug::LogError("GoalBar: no level record; the bar cannot fill", this);
  _subscriptions.Add(ScoreAnimationHandler::UpdateScore, [this](float point) { UpdateScore(point); });
  _subscriptions.Add(ScoreAnimationHandler::Fill, [this](float itemCount) { Fill(itemCount); });
  _subscriptions.Add(ScoreAnimationHandler::BeforeScore, [this] { SetTargetTransform(); });
}

void GoalBar::OnDisable() { _subscriptions.Clear(); }

void GoalBar::Start() {
  if (auto* image = fillImage.Get()) image->SetFillAmount(0.0f);
  CurrentGoal = 0.0f;
  SetText();
}

void GoalBar::SetText() {
  auto* text = goalText.Get();
  if (!text) return;
  // Whole points only: a score of 12.7 with goal 30 reads "12/30".
  text->text = std::to_string(static_cast<long long>(std::trunc(CurrentGoal))) + "/" +
               std::to_string(static_cast<long long>(std::trunc(goal)));
}

void GoalBar::UpdateScore(float point) { CurrentGoal += point; }

void GoalBar::Fill(float /*itemCount*/) {
  // The cap comes before the event, so listeners see at most the goal. With goal 30, a score of 12
  // gives a fill of 0.4, while 33 is cut to 30, gives 1 and so reaches OnFilled.
  if (CurrentGoal >= goal) CurrentGoal = goal;
  GoalUpdate.Raise(CurrentGoal);
  // A goal of 0 is refused with the level list; should one get here, the bar stays empty.
  FillImage(goal > 0.0f ? CurrentGoal / goal : 0.0f, 0.25f, engine::Ease::Linear);
  SetText();
}

void GoalBar::FillImage(float value, float duration, engine::Ease ease) {
  auto* image = fillImage.Get();
  if (image) {
    engine::Tweens::Complete(image);
    engine::ui::FillAmountTo(image, std::clamp(value, 0.0f, 1.0f), duration).SetEase(ease).SetLink(image->gameObject());
  }
  // Tested right after the tween is started, so the win does not wait for the tween's end.
  if (value >= 1.0f) OnFilled();
}

void GoalBar::SetTargetTransform() {
  auto* marker = target.Get();
  if (!marker) return;
  const float fill = fillImage ? fillImage->fillAmount() : 0.0f;
  // Follows the fill shown now, not the score: from startX 0 to endX 200, a fill of 0.4 puts the
  // marker at x 80.
  marker->SetAnchoredPosition({MathHelpers::Map(fill, 0.0f, 1.0f, startX, endX), marker->anchoredPosition().y});
}

void GoalBar::OnFilled() {
  if (auto* image = fillImage.Get()) {
    engine::Tweens::Complete(image);
    // Enlarged at once, so the tween back to 1 reads as a pop.
    image->transform()->SetLocalScale(glm::vec3(1.25f));
    engine::ScaleTo(image->transform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack).SetLink(image->gameObject());
  }
  if (auto* ui = Quarn::Loft::UI::UIManager::Instance())
    ui->SuccessGame();
  else
    engine::Debug::LogWarning("GoalBar: the goal is reached, but no UIManager is in the scene to end the level", this);
}

void GoalBar::ResetStatics_() {
  CurrentGoal = 0.0f;
  GoalUpdate.Clear();
}

}  // namespace Main::Scripts::Sort::Goal
