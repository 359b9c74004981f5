/*
 * Computes UI rectangles from anchors, pivot and size delta, and keeps the Transform's local
 * position in step with them. A setter that alters a rectangle goes through Change: it first reads
 * outside moves back into the anchored positions of the subtree, then edits, then writes new local
 * positions down the tree. Reading the anchored position reconciles too, which is why the
 * remembered fields are mutable.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

namespace engine::ui {

namespace {
struct PresetValues {
  glm::vec2 min, max, pivot;
};
// Anchors are fractions of the parent's rectangle and the pivot of its own, y upwards. The pivot
// sits on the anchored side, so TopRight is (1, 1) throughout.
PresetValues Preset(AnchorPresets p) {
  switch (p) {
    case AnchorPresets::TopLeft: return {{0, 1}, {0, 1}, {0, 1}};
    case AnchorPresets::TopCenter: return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
    case AnchorPresets::TopRight: return {{1, 1}, {1, 1}, {1, 1}};
    case AnchorPresets::MiddleLeft: return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
    case AnchorPresets::MiddleCenter: return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    case AnchorPresets::MiddleRight: return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    case AnchorPresets::BottomLeft: return {{0, 0}, {0, 0}, {0, 0}};
    case AnchorPresets::BottomCenter: return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
    case AnchorPresets::BottomRight: return {{1, 0}, {1, 0}, {1, 0}};
    case AnchorPresets::HorStretchTop: return {{0, 1}, {1, 1}, {0.5f, 1}};
    case AnchorPresets::HorStretchMiddle: return {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}};
    case AnchorPresets::HorStretchBottom: return {{0, 0}, {1, 0}, {0.5f, 0}};
    case AnchorPresets::VertStretchLeft: return {{0, 0}, {0, 1}, {0, 0.5f}};
    case AnchorPresets::VertStretchCenter: return {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}};
    case AnchorPresets::VertStretchRight: return {{1, 0}, {1, 1}, {1, 0.5f}};
    case AnchorPresets::StretchAll: return {{0, 0}, {1, 1}, {0.5f, 0.5f}};
  }
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
}
}  // namespace

// Under a parent that is no RectTransform this is an empty rectangle at the origin, so the size is
// then the size delta alone.
Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};
}

Rect RectTransform::rect() const {
  Rect pr = ParentRect();
  // In a parent 800 by 600, full stretch with a size delta of (-20, -10) gives 780 by 590; with a
  // centred pivot, x is -390 and y is -295.
  glm::vec2 s = (anchorMax_ - anchorMin_) * pr.size() + sizeDelta_;
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

glm::vec2 RectTransform::ReferencePoint() const {
  Rect pr = ParentRect();
  glm::vec2 lo = pr.min() + anchorMin_ * pr.size();
  glm::vec2 hi = pr.min() + anchorMax_ * pr.size();
  return lo + (hi - lo) * pivot_;
}

void RectTransform::Reconcile() const {
  glm::vec2 local(localPosition());
  // An exact comparison will do, as Apply records the value it wrote. The parent is compared too:
  // the same local position under another parent can mean a different anchored one.
  if (local != written_ || parent() != writtenParent_) {
    anchored_ = local - ReferencePoint();
    written_ = local;
    writtenParent_ = parent();
  }
}

void RectTransform::Apply() {
  glm::vec3 lp = localPosition();
  glm::vec2 p = ReferencePoint() + anchored_;
  SetLocalPosition({p, lp.z});
  written_ = p;
  writtenParent_ = parent();
}

void RectTransform::ReconcileTree() const {
  Reconcile();
  for (Transform* c : Children_())
    if (auto* r = dynamic_cast<const RectTransform*>(c)) r->ReconcileTree();
}

void RectTransform::ApplyChildren() {
  for (Transform* c : Children_())
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      r->Apply();
      r->ApplyChildren();
    }
}

template <class F>
void RectTransform::Change(F&& f) {
  // Descendants hold their anchored positions against the old rectangles, then follow the new ones.
  ReconcileTree();
  f();
  Apply();
  // When this width goes from 100 to 200 about a centred pivot, a child anchored to the right edge
  // at -10 moves from local x 40 to 90.
  ApplyChildren();
}

void RectTransform::RefreshLayout_() { Change([] {}); }

glm::vec2 RectTransform::anchoredPosition() const {
  Reconcile();
  return anchored_;
}

glm::vec3 RectTransform::anchoredPosition3D() const { return {anchoredPosition(), localPosition().z}; }

void RectTransform::SetAnchorMin(const glm::vec2& v) { Change([&] { anchorMin_ = v; }); }
void RectTransform::SetAnchorMax(const glm::vec2& v) { Change([&] { anchorMax_ = v; }); }
void RectTransform::SetPivot(const glm::vec2& v) { Change([&] { pivot_ = v; }); }
void RectTransform::SetSizeDelta(const glm::vec2& v) { Change([&] { sizeDelta_ = v; }); }

void RectTransform::SetAnchoredPosition(const glm::vec2& v) {
  Reconcile();
  anchored_ = v;
  // The size is unchanged, so the children need no pass.
  Apply();
}

void RectTransform::SetAnchoredPosition3D(const glm::vec3& v) {
  SetAnchoredPosition(glm::vec2(v));
  glm::vec3 lp = localPosition();
  SetLocalPosition({lp.x, lp.y, v.z});
}

void RectTransform::SetAnchorPreset(AnchorPresets preset, bool alsoPivot) {
  PresetValues p = Preset(preset);
  Change([&] {
    anchorMin_ = p.min;
    anchorMax_ = p.max;
    if (alsoPivot) pivot_ = p.pivot;
  });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  Rect pr = ParentRect();
  int i = axis == Axis::Horizontal ? 0 : 1;
  // Solves the size formula in rect() for the delta: parent width 800, anchors 0.25 to 0.75 and a
  // length of 300 give 300 - 400 = -100.
  Change([&] { sizeDelta_[i] = s - (anchorMax_[i] - anchorMin_[i]) * pr.size()[i]; });
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  Rect r = rect();
  glm::mat4 m = localToWorldMatrix();
  auto world = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
  return {world(r.x, r.y), world(r.x, r.y + r.height), world(r.x + r.width, r.y + r.height), world(r.x + r.width, r.y)};
}

Rect RectTransform::WorldRect() const {
  auto c = GetWorldCorners();
  glm::vec2 lo(c[0]), hi(c[0]);
  for (const auto& p : c) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsWorldPoint(const glm::vec2& point) const {
  // Into local space along the rectangle's own normal, so rotated or tilted rectangles test right.
  glm::vec3 origin = InverseTransformPoint({point, 0.0f});
  // Two points one unit apart in world z give the line through the point, expressed in local
  // space.
  glm::vec3 dir = InverseTransformPoint({point, 1.0f}) - origin;
  if (std::abs(dir.z) < 1e-8f) return false;
  // Slides along the line to local z 0: origin (0, 0, 2) and direction (1, 0, -4) meet it at (0.5,
  // 0, 0).
  glm::vec3 hit = origin - dir * (origin.z / dir.z);
  return rect().Contains(glm::vec2(hit));
}

}  // namespace engine::ui
