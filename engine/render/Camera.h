#pragma once
// The camera: where the world is seen from, and the conversions between world, viewport (0 to 1 over
// the camera's part of the screen, origin bottom left) and screen pixels (origin bottom left, as
// Input::mousePosition). A point's z in viewport and screen space is its distance in front of the
// camera along the camera's forward axis, in world units.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Ray.h"

namespace engine {

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees (perspective)
  float orthographicSize = 5.0f;   // half the view's height in world units (orthographic)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;              // draw order among cameras
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // the part of the screen it draws to: x, y, width, height (0 to 1)
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  int cullingMask = ~0;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();  // enabled ones, in order of enabling

  // Its part of the screen, in pixels (the screen size comes from Screen).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // From the near plane through the point, away from the camera.
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

  // For drawing: world to camera space (x right, y up, z forward) and a left-handed projection
  // to clip space with depth in -1 to 1.
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;

  void OnEnable() final;
  void OnDisable() final;

 private:
  // Half the view's width and height at distance 1 (perspective) or in world units (orthographic).
  glm::vec2 HalfExtents() const;
};

}  // namespace engine
