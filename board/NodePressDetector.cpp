/*
 * Turns pointer events on a node into status, event and movement calls on its sibling components.
 * OnEnable looks those up once, and the handlers then use the stored references. CanInteract
 * accepts only a Stationary node, so OnPressDown's change to Drag makes it answer false until the
 * status is set back.
 */
#include "board/NodePressDetector.h"

#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "board/NodeMovement.h"
#include "board/NodePinHandler.h"
#include "board/NodeStatus.h"
#include "board/BoardHaptics.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Input {

void NodePressDetector::OnEnable() {
  _movement = GetComponent<NodeMovement>();
  _status = GetComponent<NodeStatus>();
  _pinHandler = GetComponent<NodePinHandler>();
  _node = GetComponent<Sort::Node>();
}

bool NodePressDetector::CanInteract() const {
  return _status && _status->nodeStatus == NodeStatus::Status::Stationary;
}

void NodePressDetector::OnPressDown() {
  BoardHaptics::MediumImpact();
  if (_status) _status->ChangeStatus(NodeStatus::Status::Drag);
  if (_node) _node->OnDrag.Raise();
  Sort::BoardFeedback::NodePickedUp.Raise(_node.Get());
  engine::RotateTo(transform(), glm::vec3(0.0f), 0.1f, engine::RotateMode::Fast);
}

void NodePressDetector::OnRelease() {
  if (_pinHandler) _pinHandler->TryToPin();
}

// Unlike OnRelease, makes no attempt to pin.
void NodePressDetector::OnCancel() {
  if (_pinHandler) _pinHandler->Reset();
}

void NodePressDetector::OnDrag(const glm::vec3& target) {
  if (_movement) _movement->Drag(target);
}

}  // namespace Main::Scripts::Input
