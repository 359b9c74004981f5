/*
 * Moves a node around a rest position that OnEnable and SetPosition record and Drag only reads.
 * Until OnEnable has stored the transform, nothing moves.
 */
#include "board/NodeMovement.h"

#include <glm/geometric.hpp>

#include "engine/core/Input.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Input {

void NodeMovement::OnEnable() {
  _transform = transform();
  _lastPos = transform()->position();
}

void NodeMovement::Drag(const glm::vec3& target) {
  if (!engine::Input::GetMouseButton(0) || !canMove || !_transform) return;
  // The rest position does not follow the drag: near it the node stays put.
  if (glm::distance(target, _lastPos) < DragDeadZone) return;
  _transform->SetPosition(target);
}

void NodeMovement::SetPosition(const glm::vec3& pos) {
  _lastPos = pos;
  if (_transform) _transform->SetPosition(pos);
}

// The position snaps to the parent's origin at once while the rotation eases over 0.1 s.
void NodeMovement::SetLocalPosAndRotZero() {
  if (!_transform) return;
  _transform->SetLocalPosition(glm::vec3(0.0f));
  engine::LocalRotateTo(_transform.Get(), glm::vec3(0.0f), 0.1f, engine::RotateMode::Fast);
}

}  // namespace Main::Scripts::Input
