#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace Quarn::Loft::UI {
class UIManager;
}

// Base of the game's panels: a canvas on the same object that can be switched on and off, and the
// UI manager that owns the panel.
class UIPanel : public engine::Component {
 public:
  virtual void Initialize();

  bool IsCanvasEnable() const;
  void SetCanvasEnable(bool value);

  // Esc closes an open panel that has a close button, as that button does.
  void Update() override;

 protected:
  // Whether the panel is open now and closes by a button of its own; and that closing.
  virtual bool IsClosableOpen() const { return false; }
  virtual void CloseByButton() {}

  Quarn::Loft::UI::UIManager* UIManager = nullptr;

 private:
  engine::Ref<engine::ui::Canvas> canvas;
};
