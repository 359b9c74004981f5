/*
 * Holds each node's position, rotation and scale relative to its parent and derives the world
 * values by walking up the parent chain. World rotation, scale and matrix are computed on first
 * read and kept; setters change the local value and then call the matching Forget method, which
 * clears the kept values down the subtree. SetParent relinks the tree, and with it the object's
 * scene and active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/EngineInternal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Values a hair below 360 become 0. An input of -1e-6 needs this: adding 360 rounds to 360
  // itself, outside the range.
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

// Applies z first, then x, then y. QuatToEuler reads its angles from a matrix in this same order,
// so the two must change together.
glm::quat EulerToQuat(const glm::vec3& e) {
  glm::quat qx = glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[col][row]
  float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m20 = m[0][2], m00 = m[0][0];
  // In this order m12 is -sin(x). Rounding can push it just past 1, where asin would give NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // With x at about ±90 degrees, y and z turn about the same axis, so only their combination can
    // be recovered. It all goes into y: (90, 30, 10) comes back as (90, 20, 0).
    y = std::atan2(-m20, m00);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

// Forgetting the matrix is enough, as kept rotations and scales don't depend on position.
void Transform::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  ForgetMatrix();
}

glm::quat Transform::rotation() const {
  if (!rotationKept_) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    rotationKept_ = true;
  }
  return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  ForgetRotation();
}

// Multiplies scales axis by axis and ignores the rotations between levels, so under a rotated
// parent with uneven scale it is only an approximation.
glm::vec3 Transform::lossyScale() const {
  if (!scaleKept_) {
    worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    scaleKept_ = true;
  }
  return worldScale_;
}

// Computing a kept value also fills the parent's, so a node without one has no descendants with
// one and the walk can stop there. The matrix goes first because it can be kept while the rotation
// is not.
void Transform::ForgetRotation() {
  ForgetMatrix();
  if (!rotationKept_) return;
  rotationKept_ = false;
  for (Transform* c : children_) c->ForgetRotation();
}

void Transform::ForgetScale() {
  ForgetMatrix();
  if (!scaleKept_) return;
  scaleKept_ = false;
  for (Transform* c : children_) c->ForgetScale();
}

void Transform::ForgetMatrix() {
  if (!matrixKept_) return;
  matrixKept_ = false;
  for (Transform* c : children_) c->ForgetMatrix();
}

glm::mat4 Transform::localToWorldMatrix() const {
  if (!matrixKept_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    matrixKept_ = true;
  }
  return worldMatrix_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  glm::vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes the outermost parent first, then this node's translation, rotation and scale. An axis
// with zero scale gives 0 instead of infinity: with scale (2, 0, 1) and no offset or turn, (4, 5,
// 6) becomes (2, 0, 6).
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  glm::vec3 v = glm::inverse(localRotation_) * (inParent - localPosition_);
  auto safe = [](float s) { return std::abs(s) < 1e-12f ? 0.0f : 1.0f / s; };
  return {v.x * safe(localScale_.x), v.y * safe(localScale_.y), v.z * safe(localScale_.z)};
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat r = EulerToQuat(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the node's own.
  if (worldSpace) SetRotation(r * rotation());
  else {
    localRotation_ = glm::normalize(localRotation_ * r);
    ForgetRotation();
  }
}

// Points the local +z axis at the target; a target within 1e-6 leaves the rotation as it was.
void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// Counts a transform as a child of itself, so SetParent's loop check also refuses a node as its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

namespace {
constexpr std::size_t kFirstChildRoom = 8;
}  // namespace

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (EngineState::Refuses(gameObject()) || (newParent && EngineState::Refuses(newParent->gameObject()))) {
    Debug::LogError("Transform.SetParent: '" + gameObject()->name + "' or its new parent is destroyed; not moved",
                    gameObject());
    return;
  }
  if (newParent && newParent->IsChildOf(this)) {
    Debug::LogError("Transform.SetParent: the new parent is a child of this transform", gameObject());
    return;
  }
  GameObject* go = gameObject();
  bool wasActive = go->activeInHierarchy();
  // The world values and the active state must be read before relinking, since they come from the
  // old parent chain.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  ForgetRotation();
  ForgetScale();
  if (parent_) {
    // Room for a few at the first: a node takes its slots one by one, and more when it is placed.
    if (parent_->children_.capacity() == 0) parent_->children_.reserve(kFirstChildRoom);
    parent_->children_.push_back(this);
    // Only a new parent changes the scene; a node detached to the root keeps the one it had.
    go->SetSceneRecursive_(parent_->gameObject()->scene());
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives local 3. Where the parent's scale is about 0,
    // the world value is kept as the local one.
    auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    ForgetScale();
  }
  bool nowActive = go->activeInHierarchy();
  if (wasActive != nowActive) go->PropagateActivation_(nowActive);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds", gameObject());
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

// Follows names such as "Arm/Hand" one level at a time, inactive children included. The first
// child with a matching name is taken without going back: if it has no "Hand", a second "Arm" is
// not tried. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->IsDestroyed() && c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts places after this node is taken out: in A, B, C, moving A to 1 gives B, A, C.
  // SetAsLastSibling relies on the clamp, as it passes one too many.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop needs a copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
