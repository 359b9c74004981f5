/*
 * Opens and closes the upgrades panel from its two buttons and holds board input off in between.
 * Open and Close work as a pair through _isOpen and _inputWasOn.
 */
#include "economy/UpgradesPanel.h"

#include "board/InputHandler.h"
#include "engine/core/Log.h"
#include "shell/LevelManager.h"
#include "shell/UIManager.h"

namespace Quarn::Loft::UI::Currency {

void UpgradesPanel::Initialize() {
  UIPanel::Initialize();
  // Dropping the old subscriptions keeps a repeated Initialize from wiring a button twice.
  _subscriptions.Clear();
  if (openButton) _subscriptions.Add(openButton->onClick, [this] { Open(); });
  else engine::Debug::LogError("UpgradesPanel: no button opens it", this);
  if (closeButton) _subscriptions.Add(closeButton->onClick, [this] { Close(); });
  else engine::Debug::LogError("UpgradesPanel: no close button", this);
}

void UpgradesPanel::Open() {
  if (_isOpen) return;
  _isOpen = true;
  if (UIManager) UIManager->FocusPanel<UpgradesPanel>();
  else SetCanvasEnable(true);
  // A drag under the panel would move books the player cannot see.
  auto* input = Main::Scripts::Input::InputHandler::Instance();
  // Read before input is switched off, or Close would never switch it back on. The _isOpen check
  // above keeps a second Open from overwriting it with false.
  _inputWasOn = input && input->CanHandle();
  if (input) input->SetCanHandleFalse();
}

void UpgradesPanel::Close() {
  if (!_isOpen) return;
  _isOpen = false;
  if (UIManager) UIManager->UnfocusPanel();
  else SetCanvasEnable(false);
  // Back as it was, unless the level ended meanwhile.
  if (_inputWasOn && SceneManagement::LevelManager::IsLevelPlaying)
    if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();
}

}  // namespace Quarn::Loft::UI::Currency
