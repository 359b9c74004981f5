#pragma once

namespace Main::Scripts::Input {

// Where the board asks for vibration feedback.
struct BoardHaptics {
  // Call point: HapticManager::Haptic(HapticType::MediumImpact) (rate-limited, honours the stored
  // vibration setting) once the haptics manager exists. Until then the board stays silent rather
  // than vibrate against the player's setting.
  static void MediumImpact() {}
};

}  // namespace Main::Scripts::Input
