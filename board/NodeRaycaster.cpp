/*
 * Casts a sphere from the node to find what lies along the configured direction. Both public casts
 * share Cast and differ only in their settings; missing settings give the same empty result as a
 * miss.
 */
#include "board/NodeRaycaster.h"

namespace Main::Scripts::Input {

std::optional<engine::RaycastHit> NodeRaycaster::ShellCast() const { return Cast(shellCastData.get()); }
std::optional<engine::RaycastHit> NodeRaycaster::ShellHoverCast() const { return Cast(shellHoverCast.get()); }

std::optional<engine::RaycastHit> NodeRaycaster::Cast(const SphereCastData* data) const {
  if (!data) return std::nullopt;
  const engine::Transform* origin = rayOrigin ? rayOrigin.Get() : transform();
  return engine::Physics::SphereCast(origin->position(), data->sphereRadius, data->direction, data->maxDistance,
                                     data->layerMask);
}

}  // namespace Main::Scripts::Input
