/*
 * Shows the stored vibration flag on start; each click then inverts the flag, read afresh, and
 * redraws the sprite from the new value.
 */
#include "shell/HapticButton.h"

#include "shell/PlayerPrefKeys.h"

namespace Main::Scripts::Sort {

void HapticButton::Start() {
  Show(PlayerPrefKeys::VibrationState());
  if (!button) return;
  _subscriptions.Add(button->onClick, [this] {
    const bool value = !PlayerPrefKeys::VibrationState();
    PlayerPrefKeys::SetVibrationState(value);
    Show(value);
  });
}

void HapticButton::Show(bool vibrationOn) {
  if (image) image->sprite = vibrationOn ? on : off;
}

}  // namespace Main::Scripts::Sort
