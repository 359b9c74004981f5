/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * Viewport space sits in the middle of the chain: world to screen goes through
 * WorldToViewportPoint and then ViewportToScreenPoint, while the way back and the rays run the
 * inverse steps. HalfExtents supplies the lens to both directions, so they stay consistent. The
 * public fields and Screen are read on each call, with nothing cached. OnEnable and OnDisable
 * maintain the list, and an engine reset clears it.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
struct Registry {
  std::vector<Camera*> cameras;
  bool hooked = false;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

Camera* Camera::main() {
  for (Camera* c : R().cameras)
    if (!c->IsDestroyed() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return R().cameras; }

void Camera::OnEnable() {
  auto& r = R();
  if (!r.hooked) {
    r.hooked = true;
    // Added once, by the first camera enabled. The hook clears the list but leaves hooked set, so
    // cameras enabled after a reset do not add a second one.
    Engine::AddResetHook([] { R().cameras.clear(); });
  }
  if (std::find(r.cameras.begin(), r.cameras.end(), this) == r.cameras.end()) r.cameras.push_back(this);
}

void Camera::OnDisable() { std::erase(R().cameras, this); }

int Camera::pixelWidth() const {
  return std::max(0, static_cast<int>(std::lround(static_cast<float>(Screen::width) * std::clamp(rect.z, 0.0f, 1.0f))));
}

int Camera::pixelHeight() const {
  return std::max(0, static_cast<int>(std::lround(static_cast<float>(Screen::height) * std::clamp(rect.w, 0.0f, 1.0f))));
}

float Camera::aspect() const {
  int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

glm::vec2 Camera::HalfExtents() const {
  // The clamp keeps the tangent positive and finite. At 60 degrees halfH is tan(30 degrees), about
  // 0.577, and with aspect 2 the half width is about 1.155.
  float halfH = orthographic ? orthographicSize : std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f);
  return {halfH * aspect(), halfH};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const Transform* t = transform();
  // Subtracts the position, then undoes the rotation; the object's scale plays no part. With
  // orthographic size 5, a local point (0, 2.5, 10) has ndc y 0.5, so viewport y 0.75 and z 10.
  // Behind a perspective camera z is negative and x and y come out mirrored, so callers must check
  // z.
  glm::vec3 v = glm::inverse(t->rotation()) * (world - t->position());
  glm::vec2 half = HalfExtents();
  glm::vec2 ndc;
  if (orthographic) {
    ndc = glm::vec2(v.x, v.y) / half;
  } else {
    // A point in the camera's plane has no image; keep the sign so it lands far off screen.
    float z = std::abs(v.z) < 1e-6f ? (v.z < 0.0f ? -1e-6f : 1e-6f) : v.z;
    ndc = glm::vec2(v.x, v.y) / (half * z);
  }
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
  const Transform* t = transform();
  glm::vec2 ndc(vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f);
  glm::vec2 half = HalfExtents();
  glm::vec2 xy = orthographic ? ndc * half : ndc * half * vp.z;
  return t->position() + t->rotation() * glm::vec3(xy, vp.z);
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& vp) const {
  float x0 = rect.x * static_cast<float>(Screen::width), y0 = rect.y * static_cast<float>(Screen::height);
  return {x0 + vp.x * static_cast<float>(pixelWidth()), y0 + vp.y * static_cast<float>(pixelHeight()), vp.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
  float x0 = rect.x * static_cast<float>(Screen::width), y0 = rect.y * static_cast<float>(Screen::height);
  // At least one pixel each way, so an empty rect does not divide by zero.
  float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
  return {(s.x - x0) / w, (s.y - y0) / h, s.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& vp) const {
  glm::vec3 origin = ViewportToWorldPoint(glm::vec3(vp.x, vp.y, nearClipPlane));
  if (orthographic) return Ray(origin, transform()->forward());
  glm::vec3 dir = origin - transform()->position();
  // With the near plane at 0 the origin is the camera's own position and gives no direction, so a
  // point at distance 1 supplies it.
  if (glm::dot(dir, dir) < 1e-12f) dir = ViewportToWorldPoint(glm::vec3(vp.x, vp.y, 1.0f)) - transform()->position();
  return Ray(origin, dir);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
  return glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  // The depth range must not be empty, because the projection divides by it: near and far both at
  // 0.3 give a far of 0.301.
  float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    glm::vec2 half = HalfExtents();
    return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect(), n, f);
}

}  // namespace engine
