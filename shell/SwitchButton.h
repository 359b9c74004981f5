#pragma once
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

// An on/off switch: a knob between two places and an overlay shown while on.
class SwitchButton : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> toggleButton;
  engine::Ref<engine::GameObject> greenOverlay;
  engine::Ref<engine::ui::RectTransform> toggleCircle;
  glm::vec2 circleOffPos{-40.0f, 0.0f};
  glm::vec2 circleOnPos{40.0f, 0.0f};

  // A second call replaces the callback; the button is subscribed once.
  void AddListener(std::function<void(bool)> func);
  void Switch(bool value);
  bool IsOn() const { return _isOn; }

 private:
  void HandleToggleButtonClick();

  std::function<void(bool)> _onToggleButtonClickAction;
  bool _isOn = true;
  engine::Subscriptions _subscriptions;
};
