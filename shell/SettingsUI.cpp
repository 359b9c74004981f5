/*
 * Wires the settings panel's controls and moves it between open and closed. Opening and closing go
 * through the UI manager when there is one, else the panel switches its own canvas. Changes are
 * stored through PlayerPrefKeys, and each opening sets the switches from there again.
 */
#include "shell/SettingsUI.h"

#include "engine/core/Log.h"
#include "shell/GameManager.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/UIManager.h"

void SettingsUI::Initialize() {
  UIPanel::Initialize();
  // The UI manager may initialise its panels more than once; without this a click would be handled
  // twice. The switches replace their callback instead.
  _subscriptions.Clear();
  if (settingsButton) _subscriptions.Add(settingsButton->onClick, [this] { HandleSettingsButtonClick(); });
  else engine::Debug::LogError("SettingsUI: no settings button", this);
  if (closeButton) _subscriptions.Add(closeButton->onClick, [this] { HandleCloseButtonClick(); });
  else engine::Debug::LogError("SettingsUI: no close button", this);
  if (vibrationSwitch) vibrationSwitch->AddListener([this](bool isOn) { HandleVibrationSliderClick(isOn); });
  if (soundSwitch) soundSwitch->AddListener([this](bool isOn) { HandleSoundSliderClick(isOn); });
  if (colorBlindSwitch) colorBlindSwitch->AddListener([this](bool isOn) { HandleColorBlindSliderClick(isOn); });
  if (outsideButton) _subscriptions.Add(outsideButton->onClick, [this] { HandleCloseButtonClick(); });
  if (levelSelectButton)
    _subscriptions.Add(levelSelectButton->onClick, [this] {
      // Closing first puts the focusable panels' canvases back to their recorded states before the
      // level select appears.
      HandleCloseButtonClick();
      if (UIManager) UIManager->OpenLevelSelect();
      else Quarn::Loft::SceneManagement::GameManager::GetOrCreate()->LoadLevelSelectScene(false);
    });
}

void SettingsUI::HandleSettingsButtonClick() {
  if (UIManager) UIManager->FocusPanel<SettingsUI>();
  else SetCanvasEnable(true);  // a panel outside a game scene still opens
  // Set before the event is raised, so its listeners already find IsOpen true.
  _isOpen = true;
  OnSettingsLayoutDisplay.Raise();
  if (vibrationSwitch) vibrationSwitch->Switch(PlayerPrefKeys::VibrationState());
  if (soundSwitch) soundSwitch->Switch(PlayerPrefKeys::SoundState());
  if (colorBlindSwitch) colorBlindSwitch->Switch(PlayerPrefKeys::ColorBlindMode());
}

void SettingsUI::HandleCloseButtonClick() {
  // Cleared before the unfocus, so listeners of OnPanelUnfocus already see the settings as closed.
  _isOpen = false;
  if (UIManager) UIManager->UnfocusPanel();
  else SetCanvasEnable(false);
  OnSettingsLayoutConceal.Raise();
}

void SettingsUI::HandleVibrationSliderClick(bool isOn) { PlayerPrefKeys::SetVibrationState(isOn); }
void SettingsUI::HandleSoundSliderClick(bool isOn) { PlayerPrefKeys::SetSoundState(isOn); }
void SettingsUI::HandleColorBlindSliderClick(bool isOn) {
  // Stored before the event, so a listener that reads the setting back gets the new value.
  PlayerPrefKeys::SetColorBlindMode(isOn);
  OnColorBlindModeChanged.Raise(isOn);
}
