#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Quarn::Loft::UI::InGame {

// On a button: a click reloads the current level's scene.
class RestartScene : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscriptions _subscriptions;
};

}  // namespace Quarn::Loft::UI::InGame
