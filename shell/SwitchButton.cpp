/*
 * Keeps an on/off state, mirrors it in a knob and an overlay, and reports clicks to one callback.
 * Setting the state through Switch is silent.
 */
#include "shell/SwitchButton.h"

#include "engine/core/Log.h"

void SwitchButton::AddListener(std::function<void(bool)> func) {
  _onToggleButtonClickAction = std::move(func);
  if (!_subscriptions.Empty()) return;
  if (!toggleButton) {
    engine::Debug::LogError("SwitchButton: no toggle button", this);
    return;
  }
  _subscriptions.Add(toggleButton->onClick, [this] { HandleToggleButtonClick(); });
}

void SwitchButton::Switch(bool value) {
  if (toggleCircle) toggleCircle->SetAnchoredPosition(value ? circleOnPos : circleOffPos);
  if (greenOverlay) greenOverlay->SetActive(value);
  _isOn = value;
}

void SwitchButton::HandleToggleButtonClick() {
  Switch(!_isOn);
  // Runs after Switch, so the callback receives the new state, not the one before the click.
  if (_onToggleButtonClickAction) _onToggleButtonClickAction(_isOn);
}
