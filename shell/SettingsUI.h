#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "shell/SwitchButton.h"
#include "shell/UIPanel.h"

// The settings panel: opened by its button (it becomes the focused panel), with the vibration,
// sound and colour-blind switches and a way to the level select; closed by its close button, by a
// tap beside its window or by Esc.
class SettingsUI : public UIPanel {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> settingsButton;
  engine::Ref<engine::ui::Button> closeButton;
  engine::Ref<SwitchButton> vibrationSwitch;
  engine::Ref<SwitchButton> soundSwitch;
  engine::Ref<SwitchButton> colorBlindSwitch;      // optional
  engine::Ref<engine::ui::Button> outsideButton;    // optional: the cover around the window
  engine::Ref<engine::ui::Button> levelSelectButton;  // optional

  // The colour-blind setting changed (the board's books follow it).
  static inline engine::Event<bool> OnColorBlindModeChanged;

  engine::Event<> OnSettingsLayoutDisplay;
  engine::Event<> OnSettingsLayoutConceal;

  void Initialize() override;

  void HandleSettingsButtonClick();
  void HandleCloseButtonClick();
  void HandleVibrationSliderClick(bool isOn);
  void HandleSoundSliderClick(bool isOn);
  void HandleColorBlindSliderClick(bool isOn);
  bool IsOpen() const { return _isOpen; }

 protected:
  bool IsClosableOpen() const override { return _isOpen; }
  void CloseByButton() override { HandleCloseButtonClick(); }

 private:
  engine::Subscriptions _subscriptions;
  bool _isOpen = false;
};
