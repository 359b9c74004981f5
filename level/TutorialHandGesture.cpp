/*
 * Polls the animator each frame for set triggers, advances one clock and derives the hand's pose
 * from that clock. TakeTriggers switches the gesture and restarts the clock, Play turns the time
 * into a ground point and a press amount, and Pose writes them to the model. The end points are
 * asked for again every frame, so the hand follows points that move.
 */
#include "level/TutorialHandGesture.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/Time.h"

namespace Main::TutorialHand::Scripts {

namespace {
float Smooth(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  // Flat at both ends, so motion starts and stops gently: 0.25 gives 0.0625 * 2.5 = 0.156.
  return u * u * (3.0f - 2.0f * u);
}
}  // namespace

void TutorialHandGesture::Update() {
  TakeTriggers();
  _t += engine::Time::deltaTime;
  Play();
}

void TutorialHandGesture::TakeTriggers() {
  if (!animator) return;
  for (HandAnimationType type : kHandAnimationTypes) {
    const auto id = engine::Animator::StringToHash(HandAnimationName(type));
    if (!animator->HasParameter(id) || !animator->GetBool(id)) continue;
    // Resetting takes the trigger once; left set, it would restart the clock every frame. If
    // several are set, the last in kHandAnimationTypes order wins.
    animator->ResetTrigger(id);
    _current = type;
    _t = 0.0f;
  }
}

void TutorialHandGesture::Pose(const glm::vec3& ground, float pressed) {
  _pressed = std::clamp(pressed, 0.0f, 1.0f);
  if (!model) return;
  // Read before the first scale is written; reading it again later would compound the shrinking.
  if (!_hasBaseScale) {
    _baseScale = model->localScale();
    _hasBaseScale = true;
  }
  // With the defaults, a press of 0.5 puts the model 0.85 above the ground point at 0.925 of its
  // scale.
  model->SetPosition(ground + glm::vec3(0.0f, hoverHeight + (pressHeight - hoverHeight) * _pressed, 0.0f));
  model->SetLocalScale(_baseScale * (1.0f + (pressedScale - 1.0f) * _pressed));
}

void TutorialHandGesture::Play() {
  const glm::vec3 from = fromPoint ? fromPoint() : transform()->position();
  const glm::vec3 to = toPoint ? toPoint() : from;
  switch (_current) {
    case HandAnimationType::Idle: {
      // A slow bob over the first point.
      const float bob = 0.5f + 0.5f * std::sin(_t * 3.0f);
      Pose(from, 0.25f * bob);
      return;
    }
    case HandAnimationType::Hold:
      Pose(from, Smooth(_t / pressSeconds));
      return;
    case HandAnimationType::Drag: {
      const float cycle = DragCycleSeconds();
      if (cycle <= 0.0f) return Pose(from, 0.0f);
      // With the defaults the cycle lasts 2.3 s: press until 0.35, carry until 1.55, release until
      // 1.85, then hover over the end point.
      float t = std::fmod(_t, cycle);
      if (t < pressSeconds) return Pose(from, Smooth(t / pressSeconds));
      t -= pressSeconds;
      if (t < moveSeconds) return Pose(glm::mix(from, to, Smooth(t / moveSeconds)), 1.0f);
      t -= moveSeconds;
      if (t < releaseSeconds) return Pose(to, 1.0f - Smooth(t / releaseSeconds));
      return Pose(to, 0.0f);
    }
    case HandAnimationType::Movement: {
      const float cycle = moveSeconds + restSeconds;
      const float t = cycle > 0.0f ? std::fmod(_t, cycle) : 0.0f;
      // The floor avoids a division by zero. Once the move is over Smooth clamps to 1, so the hand
      // waits at the end point.
      return Pose(glm::mix(from, to, Smooth(t / std::max(moveSeconds, 1e-3f))), 0.0f);
    }
    case HandAnimationType::LeftFlick:
    case HandAnimationType::RightFlick:
    case HandAnimationType::UpFlick: {
      const glm::vec3 dir = _current == HandAnimationType::LeftFlick    ? glm::vec3(-1, 0, 0)
                            : _current == HandAnimationType::RightFlick ? glm::vec3(1, 0, 0)
                                                                        : glm::vec3(0, 0, 1);
      const float flick = 0.4f, cycle = flick + restSeconds;
      const float t = std::fmod(_t, cycle);
      return Pose(from + dir * flickDistance * Smooth(t / flick), t < flick ? 1.0f : 0.0f);
    }
  }
}

}  // namespace Main::TutorialHand::Scripts
