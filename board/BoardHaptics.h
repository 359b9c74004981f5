#pragma once

namespace Main::Scripts::Input {

// Where the board input asks for vibration feedback.
struct BoardHaptics {
  // A medium impact through the haptics manager (rate-limited, honours the stored setting).
  static void MediumImpact();
};

}  // namespace Main::Scripts::Input
