#include "board/BoardHaptics.h"

#include "shell/HapticManager.h"

namespace Main::Scripts::Input {

void BoardHaptics::MediumImpact() { Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::MediumImpact); }

}  // namespace Main::Scripts::Input
