#include "board/InputHandler.h"

#include "board/NodePressDetector.h"
#include "board/ShelfLinks.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Main::Scripts::Input {

void InputHandler::Awake() { _plane = engine::Plane(transform()->up(), transform()->position()); }

void InputHandler::OnEnable() {
  Sort::Shelf::ShelfLinks::SubscribeToLevelInput(
      _subscriptions, [this] { SetCanHandleTrue(); }, [this] { SetCanHandleFalse(); });
}

void InputHandler::OnDisable() { _subscriptions.Clear(); }

void InputHandler::StartHandle(IInteractable* interactable) {
  // Only nodes are dragged, and only while a level runs: a press before the start would otherwise
  // lift a node that no release could ever put down.
  auto* detector = dynamic_cast<NodePressDetector*>(interactable);
  if (!detector || !_canHandle || _isHandling || Sort::Shelf::ShelfLinks::IsPanelOpen()) return;
  detector->OnPressDown();
  _handlingInteractable = interactable;
  _handlingObject = detector;
  _isHandling = true;
}

void InputHandler::StopHandle() {
  if (!_isHandling) return;
  if (_handlingObject) _handlingInteractable->OnRelease();
  _isHandling = false;
  _handlingInteractable = nullptr;
  _handlingObject = nullptr;
}

void InputHandler::CancelHandle() {
  if (!_isHandling) return;
  if (_handlingObject) _handlingInteractable->OnCancel();
  _isHandling = false;
  _handlingInteractable = nullptr;
  _handlingObject = nullptr;
}

void InputHandler::Handle() {
  if (!_canHandle || !_isHandling) return;
  if (!_handlingObject) {
    // The dragged node went away under the finger: nothing is left to release.
    _isHandling = false;
    _handlingInteractable = nullptr;
    return;
  }
  // While a layer holds play, the carried node waits where it is; let go then, it goes home.
  const bool held = Sort::Shelf::ShelfLinks::IsPanelOpen();
  if (!engine::Input::GetMouseButton(0)) {
    if (held) CancelHandle();
    else StopHandle();
    return;
  }
  if (held) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  if (auto distance = _plane.Raycast(ray)) _handlingInteractable->OnDrag(ray.GetPoint(*distance) + offset);
}

}  // namespace Main::Scripts::Input
