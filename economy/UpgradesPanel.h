#pragma once
// The upgrades panel: opened from the in-game panel's button (it becomes the focused panel, and
// board input waits while it covers the board), closed by its own button or by Esc. Its cards are the
// scene's IncrementalManager list.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "shell/UIPanel.h"

namespace Quarn::Loft::UI::Currency {

class UpgradesPanel : public UIPanel {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> openButton;
  engine::Ref<engine::ui::Button> closeButton;

  void Initialize() override;
  void Open();
  void Close();
  bool IsOpen() const { return _isOpen; }

 protected:
  bool IsClosableOpen() const override { return _isOpen; }
  void CloseByButton() override { Close(); }

 private:
  bool _isOpen = false;
  bool _inputWasOn = false;
  engine::Subscriptions _subscriptions;
};

}  // namespace Quarn::Loft::UI::Currency
