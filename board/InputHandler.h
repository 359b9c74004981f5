#pragma once
#include <glm/vec3.hpp>

#include "board/IInteractable.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/render/Plane.h"

namespace Main::Scripts::Input {

// Feeds the pointer's point on the drag plane to the node being dragged, between the start and the
// end of a level.
class InputHandler : public Singleton<InputHandler> {
 public:
  // Added to every drag position.
  glm::vec3 offset{0.0f};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Handle(); }

  bool IsHandling() const { return _isHandling; }
  bool CanHandle() const { return _canHandle; }
  IInteractable* HandlingInteractable() const { return _isHandling ? _handlingInteractable : nullptr; }
  const engine::Plane& DragPlane() const { return _plane; }

  void SetCanHandleTrue() { _canHandle = true; }
  void SetCanHandleFalse() { _canHandle = false; }
  void StartHandle(IInteractable* interactable);
  void StopHandle();
  // Ends a drag without dropping: the node goes back to its holder.
  void CancelHandle();
  void Handle();

 private:
  bool _isHandling = false;
  IInteractable* _handlingInteractable = nullptr;
  engine::Ref<engine::Object> _handlingObject;  // the interactable's component, to notice its end
  bool _canHandle = false;
  engine::Plane _plane;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Input
