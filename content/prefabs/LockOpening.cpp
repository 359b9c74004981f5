#include "content/prefabs/LockOpening.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/tween/Ease.h"

namespace content {

namespace {
float OutBack(float t) { return engine::ease::Evaluate(engine::Ease::OutBack, t); }
float InQuad(float t) { return engine::ease::Evaluate(engine::Ease::InQuad, t); }
}  // namespace

void LockOpening::LateUpdate() {
  auto* s = shelf.Get();
  if (!s || !s->lockObject) return;
  const bool shown = s->lockObject->activeSelf();
  // Only a lock seen shut and then lifted opens with a show; one open from the start does not.
  if (_seen && _lockShown && !shown && !s->isLocked) Begin();
  _seen = true;
  _lockShown = shown;
  if (!_playing) return;
  _elapsed += engine::Time::deltaTime;
  if (_elapsed >= kSeconds) {
    _playing = false;
    Pose(1.0f);
    if (auto* p = padlock.Get()) p->SetActive(false);
    return;
  }
  Pose(_elapsed / kSeconds);
}

void LockOpening::Begin() {
  auto* p = padlock.Get();
  if (!p) return;
  _playing = true;
  _elapsed = 0.0f;
  Pose(0.0f);
  p->SetActive(true);
}

void LockOpening::Pose(float t) {
  const float shackleShare = kShackleSeconds / kSeconds;
  // The shackle: up out of the body, then round about its left leg.
  if (auto* sh = shackle.Get()) {
    const float a = std::clamp(t / shackleShare, 0.0f, 1.0f);
    const float up = 0.14f * OutBack(std::min(1.0f, a * 1.6f));
    const float turn = 110.0f * std::clamp((a - 0.45f) / 0.55f, 0.0f, 1.0f);
    sh->SetLocalPosition({-0.22f, 0.32f + up, 0.0f});
    sh->SetLocalEulerAngles({0.0f, -turn, 0.0f});
  }
  // The body (the shackle rides on it): a small hop, then a fall through the shelf, tipping
  // forward and shrinking to nothing.
  const float d = std::clamp((t - shackleShare) / (1.0f - shackleShare), 0.0f, 1.0f);
  if (auto* b = body.Get()) {
    const float hop = 0.12f * std::sin(std::min(d / 0.35f, 1.0f) * 3.14159265f);
    const float fall = d > 0.35f ? -0.9f * InQuad((d - 0.35f) / 0.65f) : 0.0f;
    b->SetLocalPosition({0.0f, 0.3f + hop + fall, 0.0f});
    b->SetLocalEulerAngles({-55.0f * InQuad(d), 0.0f, 12.0f * d});
    b->SetLocalScale(glm::vec3(1.0f - InQuad(d)));
  }
  if (shade) {
    engine::Color c = shadeColor;
    c.a *= 1.0f - std::clamp(t / 0.6f, 0.0f, 1.0f);
    shade->SetColor(c);
  }
}

}  // namespace content
