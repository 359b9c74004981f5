#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "shell/SwitchButton.h"
#include "shell/UIPanel.h"

// The settings panel: opened by its button (it becomes the focused panel), with the vibration and
// sound switches; the sound flag is only stored and shown, the game plays no sounds.
class SettingsUI : public UIPanel {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> settingsButton;
  engine::Ref<engine::ui::Button> closeButton;
  engine::Ref<SwitchButton> vibrationSwitch;
  engine::Ref<SwitchButton> soundSwitch;

  engine::Event<> OnSettingsLayoutDisplay;
  engine::Event<> OnSettingsLayoutConceal;

  void Initialize() override;

  void HandleSettingsButtonClick();
  void HandleCloseButtonClick();
  void HandleVibrationSliderClick(bool isOn);
  void HandleSoundSliderClick(bool isOn);

 private:
  engine::Subscriptions _subscriptions;
};
