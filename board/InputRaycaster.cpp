#include "board/InputRaycaster.h"

#include "board/BoardFeedback.h"
#include "board/IInteractable.h"
#include "board/Node.h"
#include "board/InputHandler.h"
#include "board/ShelfLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"

namespace Main::Scripts::Input {

void InputRaycaster::Awake() { _inputHandler = InputHandler::Instance(); }

void InputRaycaster::Cast() {
  if (!engine::Input::GetMouseButton(0)) return;
  // The handler may have been made after this component.
  if (!_inputHandler) _inputHandler = InputHandler::Instance();
  InputHandler* handler = _inputHandler.Get();
  if (!handler || handler->IsHandling() || !handler->CanHandle()) return;
  // A press on an open panel belongs to the panel, not to a node behind it.
  if (Sort::Shelf::ShelfLinks::IsPanelOpen()) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  _hit = engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::mousePosition()),
                                  engine::Physics::kInfinity, interactableLayer);
  if (!_hit || !_hit->rigidbody) return;
  for (auto* interactable : _hit->rigidbody->gameObject()->GetComponents<IInteractable>()) {
    if (interactable->CanInteract()) {
      handler->StartHandle(interactable);
      return;
    }
  }
  // Told once per press, for the presentation (a hint): the node stays where it is.
  if (engine::Input::GetMouseButtonDown(0))
    if (auto* node = _hit->rigidbody->gameObject()->GetComponent<Sort::Node>())
      Sort::BoardFeedback::NodePressRefused.Raise(node);
}

}  // namespace Main::Scripts::Input
