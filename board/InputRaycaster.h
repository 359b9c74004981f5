#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

namespace Main::Scripts::Input {

class InputHandler;

// Casts the pointer's ray into the scene while the pointer is held and hands what it meets to the
// input handler.
class InputRaycaster : public engine::Component {
 public:
  engine::LayerMask interactableLayer;

  void Awake() override;
  void Update() override { Cast(); }

  void Cast();

 private:
  std::optional<engine::RaycastHit> _hit;
  engine::Ref<InputHandler> _inputHandler;
};

}  // namespace Main::Scripts::Input
