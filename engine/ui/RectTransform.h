#pragma once
// UI rectangles. A RectTransform is a Transform whose local position follows its anchors: the pivot
// sits at `anchoredPosition` from the anchor reference point in the parent's rectangle. Moving it
// through the plain Transform calls (world position, re-parenting) is allowed; the anchored position
// follows. When a rectangle changes size, its children keep their anchored positions.
#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Transform.h"

namespace engine::ui {

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const glm::vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// The anchor presets of a layout editor: a corner, an edge middle or the centre, or stretched along
// one or both axes.
enum class AnchorPresets {
  TopLeft, TopCenter, TopRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
  HorStretchTop, HorStretchMiddle, HorStretchBottom,
  VertStretchLeft, VertStretchCenter, VertStretchRight,
  StretchAll,
};

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  glm::vec2 anchoredPosition() const;
  glm::vec3 anchoredPosition3D() const;

  void SetAnchorMin(const glm::vec2& v);
  void SetAnchorMax(const glm::vec2& v);
  void SetPivot(const glm::vec2& v);
  void SetSizeDelta(const glm::vec2& v);
  void SetAnchoredPosition(const glm::vec2& v);
  void SetAnchoredPosition3D(const glm::vec3& v);
  // Anchors (and, if asked, the pivot) of a preset; the anchored position and size delta are kept.
  void SetAnchorPreset(AnchorPresets preset, bool alsoPivot = false);
  // Makes the rectangle this long along one axis, whatever its anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in its own local space (the pivot at the origin).
  Rect rect() const;
  glm::vec2 size() const { return rect().size(); }
  // World corners: bottom left, top left, top right, bottom right.
  std::array<glm::vec3, 4> GetWorldCorners() const;
  // Bounds of the world corners in X and Y: screen pixels for a screen-space canvas.
  Rect WorldRect() const;
  // Whether a world point (z ignored: projected along the rectangle's normal) lies inside.
  bool ContainsWorldPoint(const glm::vec2& point) const;

  // Re-applies the anchored positions after an outside change (the layout calls it).
  void RefreshLayout_();

 private:
  glm::vec2 ReferencePoint() const;
  Rect ParentRect() const;
  void Reconcile() const;  // take over a move made through the Transform calls
  void Apply();
  void ReconcileTree() const;
  void ApplyChildren();
  template <class F>
  void Change(F&& f);

  glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, sizeDelta_{100.0f, 100.0f};
  mutable glm::vec2 anchored_{0.0f};
  mutable glm::vec2 written_{0.0f};  // the local x, y the layout last wrote, under this parent
  mutable const Transform* writtenParent_ = nullptr;
};

}  // namespace engine::ui
