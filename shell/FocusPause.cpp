#include "shell/FocusPause.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "shell/BoardInputHold.h"

namespace Quarn::Loft::UI::InGame {

void FocusPause::OnEnable() {
  if (pausedScreen) pausedScreen->SetActive(false);
  // A scene that starts while the window is away starts paused.
  if (!engine::Application::isFocused()) Pause();
}

// Leaving the scene while paused must not leave the next one frozen.
void FocusPause::OnDisable() { Resume(); }

void FocusPause::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) Resume();
  else Pause();
}

void FocusPause::Pause() {
  if (_paused) return;
  _paused = true;
  _timeScale = engine::Time::timeScale;
  engine::Time::timeScale = 0.0f;
  BoardInputHold::Set(this, true);
  if (pausedScreen) pausedScreen->SetActive(true);
}

void FocusPause::Resume() {
  if (!_paused) return;
  _paused = false;
  engine::Time::timeScale = _timeScale;
  BoardInputHold::Set(this, false);
  if (pausedScreen) pausedScreen->SetActive(false);
}

}  // namespace Quarn::Loft::UI::InGame
