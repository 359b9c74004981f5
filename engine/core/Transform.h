#pragma once
#define SHELFSORT_TRANSFORM_H_OPENING
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#undef SHELFSORT_TRANSFORM_H_OPENING

namespace engine {

// Euler angles in degrees, applied about Z, then X, then Y.
glm::quat EulerToQuat(const glm::vec3& degrees);
// The angles may differ from those put in although the rotation is the same: x comes from an
// arcsine, so (100, 0, 0) reads back as (80, 180, 180).
glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)

class Transform : public Component {
 public:
  Transform() = default;

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ForgetMatrix();
  }
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    ForgetRotation();
  }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    ForgetScale();
  }
  glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const glm::vec3& e) {
    localRotation_ = EulerToQuat(e);
    ForgetRotation();
  }

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(const glm::vec3& e) { SetRotation(EulerToQuat(e)); }
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  // Applies rotation only, so the length is kept; TransformPoint adds scale and position as well.
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  void Translate(const glm::vec3& d) { SetPosition(position() + d); }
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Keeps the world placement unless worldPositionStays is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // A child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;
  const std::vector<Transform*>& Children_() const { return children_; }
  // Room for n children made now, for objects made before play that take children in play.
  void ReserveChildren(std::size_t n) { children_.reserve(n); }
  void DetachChildren();

 private:
  friend class GameObject;
  friend class EngineState;
  // The world rotation and scale are kept once worked out (by the same arithmetic, so the same
  // values) until this transform's or an ancestor's rotation, scale or parent changes: colliders,
  // casts and the drawing ask for them many times a frame over deep hierarchies. A transform that
  // keeps one has a parent that keeps it too, so forgetting stops at one that keeps none. The
  // world matrix is kept alike until a position, rotation, scale or parent changes (forgetting
  // the rotation or the scale forgets it too).
  void ForgetRotation();
  void ForgetScale();
  void ForgetMatrix();
  mutable glm::mat4 worldMatrix_{1.0f};
  mutable bool matrixKept_ = false;
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 worldScale_{1.0f};
  mutable bool rotationKept_ = false;
  mutable bool scaleKept_ = false;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine

#include "engine/core/GameObject.h"  // IWYU pragma: export
