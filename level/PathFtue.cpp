/*
 * Moves the hand by pairing each tween with a real-time wait, so the routine and the animation
 * keep step. Target positions are worked out once on enabling, before the walk starts, so a target
 * that moves later is not followed. Disabling kills the tweens by their shared id and puts the
 * hand back at the first point, unrotated.
 */
#include "level/PathFtue.h"

#include <glm/geometric.hpp>

#include "common/BetterWaitForSeconds.h"
#include "engine/core/SceneQuery.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UITweens.h"

void PathFtue::Awake() {
  _tapFeedbackController = engine::FindObjectOfType<Quarn::Loft::UI::TapFeedback::TapFeedbackController>();
  canvas = GetComponentInParent<engine::ui::Canvas>();
}

void PathFtue::ComputeTargets() {
  auto* cam = engine::Camera::main();
  glm::vec2 canvasSize(0.0f);
  if (canvas)
    if (auto* rt = dynamic_cast<engine::ui::RectTransform*>(canvas->transform())) canvasSize = rt->size();
  for (PathPoint& p : points) {
    // A point without a target keeps the position it already has.
    if (!p.target) continue;
    if (auto* rt = dynamic_cast<engine::ui::RectTransform*>(p.target->transform())) {
      p.targetPos = rt->anchoredPosition();
    } else if (cam) {
      const glm::vec3 v = cam->WorldToViewportPoint(p.target->transform()->position());
      // Viewport coordinates run from 0 to 1, while the result is measured from the canvas centre:
      // on a canvas 1000 wide, 0.75 gives 750 - 500 = 250.
      p.targetPos = {v.x * canvasSize.x - canvasSize.x * 0.5f, v.y * canvasSize.y - canvasSize.y * 0.5f};
    }
  }
}

void PathFtue::OnEnable() {
  ComputeTargets();
  StartCoroutine(Walk());
}

void PathFtue::Start() {
  if (handT && !points.empty()) handT->SetAnchoredPosition(points.front().targetPos);
}

void PathFtue::OnDisable() {
  engine::Tweens::Kill(kTweenId);
  if (!handT) return;
  if (!points.empty()) handT->SetAnchoredPosition(points.front().targetPos);
  handT->SetLocalEulerAngles(glm::vec3(0.0f));
  _fingerPressed = false;
}

engine::Routine PathFtue::Walk() {
  if (!handT || points.empty()) co_return;
  while (true) {
    _fingerPressed = false;
    for (const PathPoint& p : points) {
      const float distance = glm::distance(handT->anchoredPosition(), p.targetPos);
      // A distance of 600 at speed 300 takes 2 seconds; a speed of zero or less means arriving at
      // once.
      const float seconds = p.handSpeed > 0.0f ? distance / p.handSpeed : 0.0f;
      // Real time rather than a speed of 1 / time scale: the same pace, and no division by a
      // paused game's 0.
      engine::ui::AnchorPosTo(handT.Get(), p.targetPos, seconds).SetId(kTweenId).SetUpdate(true);
      co_await BetterWaitForSeconds::WaitRealtime(seconds);
      if (p.shouldFingerPress == _fingerPressed) continue;
      if (p.shouldFingerPress) {
        engine::LocalRotateTo(handT.Get(), {xRotation, yRotation, zRotation}, 0.4f).SetId(kTweenId).SetUpdate(true);
        // Shorter than the 0.4 second tilt, so the hand sets off while the last tenth is still
        // turning.
        co_await BetterWaitForSeconds::WaitRealtime(0.3f);
      } else {
        engine::LocalRotateTo(handT.Get(), glm::vec3(0.0f), 0.2f).SetId(kTweenId).SetUpdate(true);
        co_await BetterWaitForSeconds::WaitRealtime(0.2f);
      }
      _fingerPressed = p.shouldFingerPress;
    }
    // The walk repeats either way; the flag decides whether the hand travels from the last point
    // to the first or jumps there.
    if (!isLooped) {
      engine::Tweens::Kill(kTweenId);
      handT->SetAnchoredPosition(points.front().targetPos);
    }
  }
}
