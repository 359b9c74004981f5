#pragma once
#include <memory>
#include <optional>

#include "board/SphereCastData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace Main::Scripts::Input {

// The node's two sphere casts towards the board: one to pin, one to highlight.
class NodeRaycaster : public engine::Component {
 public:
  std::shared_ptr<SphereCastData> shellCastData;
  std::shared_ptr<SphereCastData> shellHoverCast;
  engine::Ref<engine::Transform> rayOrigin;

  // Its node goes back to the pool: the authored origin (the node's own child) is followed again.
  void Recycled_() { rayOrigin.Renew_(); }

  std::optional<engine::RaycastHit> ShellCast() const;
  std::optional<engine::RaycastHit> ShellHoverCast() const;

 private:
  std::optional<engine::RaycastHit> Cast(const SphereCastData* data) const;
};

}  // namespace Main::Scripts::Input
