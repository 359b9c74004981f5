/*
 * Returns the shell's static state to its starting point by resetting its managers and emptying
 * its static events, and ties that to the engine's own reset.
 */
#include "shell/ShellStatics.h"

#include "engine/core/Engine.h"
#include "shell/BoardInputHold.h"
#include "shell/GameManager.h"
#include "shell/HapticManager.h"
#include "shell/LevelManager.h"
#include "shell/ProgressionReport.h"
#include "shell/RemoteManager.h"
#include "shell/SettingsUI.h"
#include "shell/UIManager.h"

namespace Quarn::Loft {

void ResetShellStatics() {
  Haptic::HapticManager::ResetStatics_();
  SceneManagement::LevelManager::ResetStatics_();
  // A subscriber left in a static event would still be called after the reset.
  SceneManagement::GameManager::OnGameSceneLoaded.Clear();
  SceneManagement::GameManager::ResetStatics_();
  UI::UIManager::ResetStatics_();
  UI::BoardInputHold::ResetStatics_();
  RemoteManager::ResetStatics_();
  UI::UIManager::OnPanelFocus.Clear();
  ::SettingsUI::OnColorBlindModeChanged.Clear();
  UI::UIManager::OnPanelUnfocus.Clear();
  ProgressionReport::OnProgressionSent.Clear();
}

void EnsureShellResetHook() {
  static bool installed = false;
  if (installed) return;
  // ResetShellStatics leaves this flag alone, so later calls add no second hook.
  installed = true;
  engine::Engine::AddResetHook([] { ResetShellStatics(); });
}

}  // namespace Quarn::Loft
