/*
 * Limits vibration through one static lock: Haptic takes the lock and plays, and an instance's
 * Update counts unscaled time and gives it back.
 */
#include "shell/HapticManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Haptics.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"

namespace Quarn::Loft::Haptic {

void HapticManager::Haptic(HapticType hapticType) {
  Quarn::Loft::EnsureShellResetHook();
  if (!PlayerPrefKeys::VibrationState()) return;
  if (isLocked) return;
  // Only Update and ResetStatics_ release this, so requests are dropped until an instance has
  // ticked long enough.
  isLocked = true;
  // The desktop build plays the requested preset; a phone build would always play Selection.
  engine::Haptics::Play(static_cast<int>(hapticType));
}

void HapticManager::Awake() {
  if (!transform()->parent()) engine::DontDestroyOnLoad(gameObject());
}

void HapticManager::OnEnable() {
  Quarn::Loft::EnsureShellResetHook();
  engine::Haptics::Initialize();
}

void HapticManager::Update() {
  if (!isLocked) return;
  currentTime += engine::Time::unscaledDeltaTime;
  // With 0.05 and frames of 0.02 s, the third frame (0.06) unlocks.
  if (currentTime >= maxTime) {
    currentTime = 0.0f;
    isLocked = false;
  }
}

void HapticManager::ResetStatics_() { isLocked = false; }

}  // namespace Quarn::Loft::Haptic
