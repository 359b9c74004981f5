/*
 * While the node's status is Drag, casts towards the board on every update and repaints the shelf
 * it hits, asking the shelf itself whether the node fits.
 */
#include "board/NodeShelfHover.h"

#include "board/Node.h"
#include "board/NodeRaycaster.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "engine/core/GameObject.h"

namespace Main::Scripts::Input {

void NodeShelfHover::OnEnable() {
  _raycaster = GetComponent<NodeRaycaster>();
  _status = GetComponent<NodeStatus>();
  _node = GetComponent<Sort::Node>();
}

void NodeShelfHover::Hover() {
  if (!_status || _status->nodeStatus != NodeStatus::Status::Drag || !_raycaster) return;
  auto hit = _raycaster->ShellHoverCast();
  if (!hit) {
    SetShelfNormal();
    return;
  }
  Sort::Shelf::Shelf* shelf =
      hit->rigidbody ? hit->rigidbody->gameObject()->GetComponent<Sort::Shelf::Shelf>() : nullptr;
  if (!shelf) return;
  SetLastShelf(shelf);
  if (shelf->CanNodePlace(_node.Get()))
    shelf->SetHoverMaterial();
  else
    shelf->SetCantPlaceMaterial();
}

void NodeShelfHover::SetShelfNormal() {
  if (_lastHitShelf) _lastHitShelf->SetNormalMaterial();
}

// Restores the previous shelf before remembering the new one, so sliding from one shelf to the
// next leaves no tint behind. Staying on the same shelf changes nothing here.
void NodeShelfHover::SetLastShelf(Sort::Shelf::Shelf* shelf) {
  if (_lastHitShelf.Get() == shelf) return;
  if (_lastHitShelf) _lastHitShelf->SetNormalMaterial();
  _lastHitShelf = shelf;
}

}  // namespace Main::Scripts::Input
