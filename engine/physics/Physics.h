#pragma once
// Physics queries over the enabled colliders, and the per-frame trigger step.
//
//   if (auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::mousePosition()),
//                                           engine::Physics::kInfinity, interactableLayer)) {
//     if (hit->rigidbody) ...
//   }
//
// Casts miss colliders that already contain their origin (for a sphere cast: that the sphere already
// touches), and answer the nearest hit; equal distances go to the collider enabled first.
#include <limits>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Ray.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class GameObject;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null
  glm::vec3 point{0.0f};           // where the ray (or the swept sphere) touches the collider
  glm::vec3 normal{0.0f};          // the collider's surface normal there
  float distance = 0.0f;           // how far the origin travelled along the direction

  Transform* transform() const;
  GameObject* gameObject() const;
};

enum class QueryTriggerInteraction {
  UseGlobal,  // Physics::queriesHitTriggers decides
  Ignore,
  Collide,
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;

  static inline bool queriesHitTriggers = true;

  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                           int layerMask = DefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere of `radius` swept from `origin` along `direction`.
  static std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                              float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The colliders touching a sphere, in the order they were enabled.
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Whether two colliders touch now, whatever their flags.
  static bool Overlap(const Collider& a, const Collider& b);

  // The physics stage: every pair of an enabled trigger and another enabled collider (at least one of
  // them on a body, not both on the same one) that starts to touch reports OnTriggerEnter to the
  // components of both objects (and of their bodies' objects); a pair that stops touching reports
  // OnTriggerExit.
  static void Step_();
  static void Register_(Collider* c);
  static void Unregister_(Collider* c);
  static const std::vector<Collider*>& Colliders_();
  static void Reset_();
};

}  // namespace engine
