#pragma once
// Controls. A button clicks when the pointer is released over the same button that took the press,
// and only while it is interactable (its own flag, its component enabled, and every alpha group
// above allowing interaction).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Selectable : public Component {
 public:
  // Authored; read and switched through interactable() and SetInteractable.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  bool IsInteractable() const;
  // The graphic that shows the control's state (the image on the same object by default).
  Graphic* targetGraphic = nullptr;
  bool isPressed() const { return pressed_; }

  void Awake() override;
  void OnDisable() override { pressed_ = false; }

 protected:
  bool interactable_ = true;
  bool pressed_ = false;
};

class Button : public Selectable, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;
  void OnPointerClick(const PointerEventData& eventData) override;
};

}  // namespace engine::ui
