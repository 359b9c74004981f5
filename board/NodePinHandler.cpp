#include "board/NodePinHandler.h"

#include "board/BoardFeedback.h"
#include "board/BoardHaptics.h"
#include "board/Node.h"
#include "board/NodeMovement.h"
#include "board/NodeRaycaster.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "engine/core/GameObject.h"

namespace Main::Scripts::Input {

namespace {
// The shelf whose physics body the hit collider belongs to, or null.
Sort::Shelf::Shelf* ShelfOf(const engine::RaycastHit& hit) {
  return hit.rigidbody ? hit.rigidbody->gameObject()->GetComponent<Sort::Shelf::Shelf>() : nullptr;
}
}  // namespace

void NodePinHandler::FindSiblings() {
  _status = GetComponent<NodeStatus>();
  _nodeRaycaster = GetComponent<NodeRaycaster>();
  _movement = GetComponent<NodeMovement>();
  _node = GetComponent<Sort::Node>();
}

void NodePinHandler::OnEnable() {
  FindSiblings();
  if (_node) _subscriptions.Add(_node->ShelfNodeCreateAction, [this](Sort::Shelf::Shelf* shelf) { Pin(shelf); });
}

void NodePinHandler::OnDisable() { _subscriptions.Clear(); }

void NodePinHandler::TryToPin() {
  if (_nodeRaycaster) {
    if (auto hit = _nodeRaycaster->ShellCast()) {
      if (Sort::Shelf::Shelf* shelf = ShelfOf(*hit)) {
        if (shelf->CanNodePlace(_node.Get())) {
          Pin(shelf);
          return;
        }
        shelf->SetNormalMaterial();
      }
    }
  }
  Sort::BoardFeedback::NodeDropRefused.Raise();
  Reset();
}

void NodePinHandler::Pin(Sort::Shelf::Shelf* shelf) {
  if (!shelf || shelf->IsDestroyed() || !_node) return;
  BoardHaptics::MediumImpact();
  if (_status) _status->ChangeStatus(NodeStatus::Status::OnBoard);
  Sort::Node* node = _node.Get();
  // The first pass runs inside NodePlaced; a move that empties this node takes it away there (its
  // memory lives to the end of the frame). The pin is still announced.
  const engine::Ref<Sort::Node> placed(node);
  shelf->NodePlaced(node);
  shelf->SetNormalMaterial();
  if (!placed) {
    // Emptied by that first pass and gone (back to its pool): nothing left to move or pop.
    node->OnPin.Raise();
    return;
  }
  engine::Transform* place = shelf->PlaceTransform() ? shelf->PlaceTransform() : shelf->transform();
  transform()->SetParent(place, true);
  if (_movement) _movement->SetPosition(place->position());
  StartCoroutine(node->PinItemAnimation());
  node->OnPin.Raise();
  node->PlaceParticle();
}

void NodePinHandler::Reset() {
  if (_status) _status->ChangeStatus(NodeStatus::Status::Stationary);
  if (_movement) _movement->SetLocalPosAndRotZero();
}

}  // namespace Main::Scripts::Input
