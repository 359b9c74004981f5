/*
 * Picks one virtual camera per step and moves the real camera to its state, blending when the
 * choice changes. ManualUpdate does the whole step in order: choose, start or advance the blend,
 * mix the states, add noise, write. The mixed state without noise is kept in current_ and becomes
 * the start of the next blend, so a switch in the middle of a blend continues from the pose
 * reached so far.
 */
#include "engine/render/CameraBrain.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

float CameraBlendDefinition::Evaluate(float t) const {
  // The styles other than Cut run from 0 to 1. Halfway, EaseIn gives 0.375, EaseOut 0.625, HardIn
  // 0.25 and HardOut 0.75.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (style) {
    case CameraBlendStyle::Cut: return 1.0f;
    case CameraBlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
    case CameraBlendStyle::EaseIn: return t * t * (2.0f - t);
    case CameraBlendStyle::EaseOut: {
      float u = 1.0f - t;
      return 1.0f - u * u * (2.0f - u);
    }
    case CameraBlendStyle::HardIn: return t * t;
    case CameraBlendStyle::HardOut: return 1.0f - (1.0f - t) * (1.0f - t);
    case CameraBlendStyle::Linear: return t;
  }
  return t;
}

VirtualCamera* CameraBrain::Choose() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : VirtualCamera::allCameras()) {
    if (v->IsDestroyed() || !v->isActiveAndEnabled()) continue;
    // Equal priorities go to the camera with the higher enableOrder_().
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->enableOrder_() > best->enableOrder_()))
      best = v;
  }
  return best;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime); }

void CameraBrain::ManualUpdate(float dt) {
  VirtualCamera* next = Choose();
  if (!next) {
    blending_ = false;
    live_ = nullptr;
    return;
  }
  if (next != live_.Get()) {
    VirtualCamera* previous = live_.Get();
    const bool cut = !hasState_ || defaultBlend.style == CameraBlendStyle::Cut || defaultBlend.time <= 0.0f;
    from_ = current_;
    // A copy, so changing defaultBlend does not disturb a running blend. blending_ is set only for
    // a time above zero, which the division below relies on.
    blend_ = defaultBlend;
    blendElapsed_ = 0.0f;
    blending_ = !cut;
    live_ = next;
    // Raised before the new pose is written, so handlers still read the previous step's states.
    // The previous camera can be null.
    cameraActivated.Raise(next, previous);
  } else if (blending_) {
    blendElapsed_ += dt;
    if (blendElapsed_ >= blend_.time) blending_ = false;
  }

  CameraState target = next->State();
  CameraState s = target;
  if (blending_) {
    float w = blend_.Evaluate(blendElapsed_ / blend_.time);
    s.position = glm::mix(from_.position, target.position, w);
    s.rotation = glm::slerp(from_.rotation, target.rotation, w);
    s.fieldOfView = from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * w;
    s.orthographicSize = from_.orthographicSize + (target.orthographicSize - from_.orthographicSize) * w;
  }
  // The blend continues from the pose without noise, so a shake never accumulates.
  CameraState clean = s;
  if (CameraNoise* n = next->noise(); n && n->isActiveAndEnabled()) {
    n->Advance(dt);
    // The offset is turned into the camera's own axes, using the rotation before noise is applied
    // to it.
    s.position += s.rotation * n->PositionOffset();
    s.rotation = s.rotation * EulerToQuat(n->RotationOffset());
  }
  Write(s);
  current_ = clean;
  noisy_ = s;
  hasState_ = true;
}

void CameraBrain::Write(const CameraState& s) {
  transform()->SetPosition(s.position);
  transform()->SetRotation(s.rotation);
  if (Camera* cam = GetComponent<Camera>()) {
    cam->fieldOfView = s.fieldOfView;
    cam->orthographicSize = s.orthographicSize;
  }
}

}  // namespace engine
