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

 protected:
  Quarn::Loft::UI::UIManager* UIManager = nullptr;

 private:
  engine::Ref<engine::ui::Canvas> canvas;
};
