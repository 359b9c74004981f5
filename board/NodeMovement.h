#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Main::Scripts::Input {

// Moves the dragged node with the finger once the finger is far enough from the rest position.
class NodeMovement : public engine::Component {
 public:
  // Below this distance from the rest position the node stays put.
  static constexpr float DragDeadZone = 0.5f;

  bool canMove = true;

  void OnEnable() override;

  void Drag(const glm::vec3& target);
  void SetPosition(const glm::vec3& pos);
  void SetLocalPosAndRotZero();

  glm::vec3 LastPos() const { return _lastPos; }

 private:
  engine::Ref<engine::Transform> _transform;
  glm::vec3 _lastPos{0.0f};
};

}  // namespace Main::Scripts::Input
