/*
 * Drives the camera noise from a countdown. Awake finds or adds the noise component and silences
 * it; Shake sets the amplitude and restarts ShakeRoutine, which counts shakeTimer down and ends
 * with the amplitude at 0 and OnComplete raised. OnDisable cuts a shake short without raising
 * OnComplete.
 */
#include "shell/CameraShake.h"

#include <algorithm>

#include "common/BetterWaitForSeconds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Quarn::Loft::Utilities {

void CameraShake::Awake() {
  perlin = GetComponent<engine::CameraNoise>();
  if (!perlin) perlin = gameObject()->AddComponent<engine::CameraNoise>();
  perlin->amplitudeGain = 0.0f;
}

void CameraShake::OnDisable() {
  shakeTimer = 0.0f;
  if (perlin) perlin->amplitudeGain = 0.0f;
  if (_shakeRoutine.IsRunning()) StopCoroutine(_shakeRoutine);
  _shakeRoutine = {};
}

void CameraShake::Shake(float intensity, float duration, bool isSmooth) {
  if (!perlin) return;
  perlin->amplitudeGain = intensity;
  startingIntensity = intensity;
  shakeTimer = duration;
  shakeTimerTotal = duration;
  if (_shakeRoutine.IsRunning()) StopCoroutine(_shakeRoutine);
  _shakeRoutine = StartCoroutine(ShakeRoutine(isSmooth));
}

void CameraShake::Shake(float intensity, float frequency, float duration, bool isSmooth) {
  if (perlin) perlin->frequencyGain = frequency;
  Shake(intensity, duration, isSmooth);
}

engine::Routine CameraShake::ShakeRoutine(bool isSmooth) {
  while (true) {
    if (shakeTimer <= 0.0f) {
      if (perlin) {
        perlin->amplitudeGain = 0.0f;
        perlin->frequencyGain = 1.0f;
      }
      OnComplete.Raise();
      co_return;
    }
    shakeTimer -= engine::Time::deltaTime;
    // A smooth shake fades with the time left: intensity 2 over 1 s with 0.25 s left gives 2 *
    // 0.25 = 0.5. Otherwise the strength holds until the timer runs out, when the clamp yields 0.
    if ((isSmooth || shakeTimer <= 0.0f) && perlin && shakeTimerTotal > 0.0f)
      perlin->amplitudeGain =
          startingIntensity * (1.0f - std::clamp(1.0f - shakeTimer / shakeTimerTotal, 0.0f, 1.0f));
    co_await BetterWaitForSeconds::Wait(engine::Time::deltaTime);
  }
}

}  // namespace Quarn::Loft::Utilities
