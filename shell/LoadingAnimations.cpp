/*
 * Runs two endless decorations as coroutines that start tweens and then wait for as long as those
 * tweens last, so one phase follows another. The dots move between the x positions recorded at
 * start, while a separate per-frame update colours them by where they are. The squares shrink,
 * turn, change colour and grow. Disabling either component kills its running tweens.
 */
#include "shell/LoadingAnimations.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenShortcuts.h"
#include "shell/InGameUI.h"

namespace Quarn::Loft::UI {

std::vector<engine::Transform*> LoadingSphereAnimation::Dots() const { return transform()->Children_(); }

void LoadingSphereAnimation::Start() {
  for (auto* dot : Dots()) _places.push_back(dot->localPosition().x);
  // With fewer than two dots there is no other place to move to, so no loop starts.
  if (_places.size() < 2) return;
  StartCoroutine(Loop());
}

void LoadingSphereAnimation::OnDisable() {
  for (auto* dot : Dots()) engine::KillTweens(dot);
}

engine::Routine LoadingSphereAnimation::Loop() {
  // A speed of 1.5 gives about 0.67 s per half-movement; zero or less falls back to 1 s, which
  // avoids a division by zero.
  const float duration = speed > 0.0f ? 1.0f / speed : 1.0f;
  bool forward = true;
  while (true) {
    auto dots = Dots();
    // Bounded by both lists, since the number of children may have changed since the places were
    // recorded.
    const std::size_t n = std::min(dots.size(), _places.size());
    // Forward: the first dot takes the last place, every other dot the place before its own.
    for (std::size_t i = 0; i < n; ++i) {
      // With places 0, 10 and 20, the forward half sends the dots to 20, 0 and 10, and the other
      // half sends each back to its own.
      std::size_t target = forward ? (i == 0 ? n - 1 : i - 1) : i;
      glm::vec3 end = dots[i]->localPosition();
      end.x = _places[target];
      if (i == 0) engine::LocalMoveTo(dots[i], end, duration).SetEase(engine::Ease::InOutSine);
      else engine::LocalJumpTo(dots[i], end, jumpPower, 1, duration).SetEase(engine::Ease::InOutSine);
    }
    forward = !forward;
    co_await engine::WaitForSeconds(duration);
  }
}

void LoadingSphereAnimation::Update() {
  if (_places.size() < 2) return;
  const auto [lo, hi] = std::minmax_element(_places.begin(), _places.end());
  const float span = *hi - *lo;
  for (auto* dot : Dots()) {
    // Between places 0 and 20, a dot at 5 gets 0.25, a quarter of the way from left to right
    // colour. A zero span gives the left colour.
    const float t = span > 0.0f ? std::clamp((dot->localPosition().x - *lo) / span, 0.0f, 1.0f) : 0.0f;
    for (auto* graphic : dot->gameObject()->GetComponents<engine::ui::Graphic>())
      graphic->color = glm::mix(leftColor, rightColor, t);
  }
}

}  // namespace Quarn::Loft::UI

void LoadingSquareAnimation::Start() {
  if (!Quarn::Loft::UI::InGame::InGameUI::FindByName(transform(), "Pivot")) {
    engine::Debug::LogError("LoadingSquareAnimation: no \"Pivot\" child", this);
    return;
  }
  StartCoroutine(Loop());
}

void LoadingSquareAnimation::OnDisable() {
  if (auto* pivot = Quarn::Loft::UI::InGame::InGameUI::FindByName(transform(), "Pivot")) {
    engine::KillTweens(pivot->transform());
    // The squares carry their own scale tweens, which killing the pivot's does not cover.
    for (auto* child : pivot->transform()->Children_()) engine::KillTweens(child);
  }
}

engine::Routine LoadingSquareAnimation::Loop() {
  while (true) {
    auto* pivotObject = Quarn::Loft::UI::InGame::InGameUI::FindByName(transform(), "Pivot");
    // The pivot is looked up anew on each pass, and the loop ends if it has gone.
    if (!pivotObject) co_return;
    engine::Transform* pivot = pivotObject->transform();
    for (auto* square : pivot->Children_()) engine::ScaleTo(square, 0.4f, shrinkDuration);
    co_await engine::WaitForSeconds(shrinkDuration);
    // The quarter turn is added to the present rotation, so each pass turns further instead of
    // returning to the same angle.
    engine::LocalRotateTo(pivot, {0.0f, 0.0f, 90.0f}, turnDuration, engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::InOutQuad);
    co_await engine::WaitForSeconds(turnDuration);
    if (!colors.empty()) {
      // Advanced before use, so with three colours the order is 1, 2, 0; the change happens while
      // the squares are small.
      _colorIndex = (_colorIndex + 1) % static_cast<int>(colors.size());
      for (auto* graphic : pivotObject->GetComponentsInChildren<engine::ui::Graphic>(true))
        graphic->color = colors[static_cast<std::size_t>(_colorIndex)];
    }
    for (auto* square : pivot->Children_()) engine::ScaleTo(square, 1.0f, growDuration).SetEase(engine::Ease::OutBack);
    co_await engine::WaitForSeconds(growDuration);
  }
}
