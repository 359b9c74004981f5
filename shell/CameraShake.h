#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/VirtualCamera.h"

namespace Quarn::Loft::Utilities {

// Shakes the virtual camera it sits on through the camera's noise, fading out over the duration
// when smooth.
class CameraShake : public engine::Component {
 public:
  engine::Event<> OnComplete;

  void Awake() override;
  void OnDisable() override;
  void Shake(float intensity, float duration, bool isSmooth);
  void Shake(float intensity, float frequency, float duration, bool isSmooth);

  engine::CameraNoise* Perlin() const { return perlin.Get(); }
  bool IsShaking() const { return _shakeRoutine.IsRunning(); }

 private:
  engine::Routine ShakeRoutine(bool isSmooth);

  engine::Ref<engine::CameraNoise> perlin;
  float startingIntensity = 0.0f;
  float shakeTimer = 0.0f;
  float shakeTimerTotal = 0.0f;
  engine::Coroutine _shakeRoutine;
};

}  // namespace Quarn::Loft::Utilities
