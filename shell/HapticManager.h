#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace Quarn::Loft::Haptic {

// The values are the haptics library's preset numbers.
enum class HapticType : int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};

// Pattern names for callers of the framework; the game plays none of them.
enum class AdvancedHapticType : int32_t {
  Boing = 0, Captain = 1, Carillon = 2, Dice = 3, Drums = 4, GameOver = 5, Gravel = 6, Heartbeats = 7,
  Inflate = 8, Laser = 9, Oscillate = 10, Reload = 11, Sparkle = 12, PowerOff = 13, Teleport = 14,
};

// Vibration with a rate limit: at most one start per maxTime seconds of real time; requests in
// between are dropped. Kept alive across scene loads; its per-frame update releases the lock.
class HapticManager : public engine::Component {
 public:
  float maxTime = 0.05f;

  // Honours the stored vibration setting.
  static void Haptic(HapticType hapticType);

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  static inline bool isLocked = false;
  static void ResetStatics_();

 private:
  float currentTime = 0.0f;
};

}  // namespace Quarn::Loft::Haptic
