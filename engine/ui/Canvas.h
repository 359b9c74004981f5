#pragma once
// Canvases: the root of a UI tree. A screen-space canvas covers the screen, its rectangle sized so
// that one canvas unit is `scaleFactor()` pixels (the reference resolution scaled to the screen);
// world positions under it are screen pixels, origin bottom left. A world-space canvas is placed
// like any object. Switching the component off hides its graphics and takes them off the pointer.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
// How a reference resolution scales to the screen: between its width and height ratios, or by the
// smaller of the two, so that the whole reference rectangle stays on any screen shape.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw on top and take the pointer first.
  int sortingOrder = 0;
  // A nested canvas normally draws in its parent's order; with this set it uses its own.
  bool overrideSorting = false;
  // Screen-space scaling: with a reference resolution set, the scale moves between the width ratio
  // (match 0) and the height ratio (match 1) on a log scale; without one, `constantScale` applies.
  glm::vec2 referenceResolution{0.0f, 0.0f};
  float matchWidthOrHeight = 0.0f;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float constantScale = 1.0f;

  float scaleFactor() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  RectTransform* rectTransform() const;
  // The order this canvas's graphics draw in (its own when root or overriding, else its parent's).
  int effectiveSortingOrder() const;

  void Awake() override;
  void OnEnable() override;

  // Fits every screen-space root canvas to the current screen (only those whose screen, scale or
  // settings changed). The pointer stage and the front-end call it each frame.
  static void ForceUpdateCanvases();
  // Every drawn graphic, back to front: canvases by sorting order (ties in creation order), then
  // each canvas's tree depth first in sibling order.
  static std::vector<Graphic*> GraphicsInDrawOrder();
  static void GraphicsInDrawOrder(std::vector<Graphic*>& out);  // into a caller's list, cleared first

  void Fit_();
  // The draw order with what the pointer needs to know of each graphic.
  struct DrawItem {
    Graphic* graphic;
    bool screenSpace;  // under a screen-space root canvas
    bool raycastable;  // no alpha group above stops rays
  };
  static std::vector<DrawItem> DrawList_();
  // The same into `out`, whose storage is reused.
  static void DrawListInto_(std::vector<DrawItem>& out);

 private:
  // Every canvas not yet released, in creation order: the per-frame passes walk this short list
  // instead of every component.
  static std::vector<Canvas*>& All_();
  // The canvases of active objects that are not destroyed, in creation order.
  template <class F>
  static void ForEachActive_(F&& f);

  // A root canvas's scale, worked out from its settings and the screen.
  float RootScale_() const;

  glm::vec2 fittedScreen_{-1.0f};
  float fittedScale_ = -1.0f;
  // The last scale worked out and what it was worked out from: the fit of every frame asks for it
  // again with the same settings and screen, and would do the same arithmetic to the same value.
  struct ScaleFrom {
    int width = 0, height = 0;
    glm::vec2 reference{0.0f};
    float match = 0.0f, constant = 0.0f;
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    bool screenSpace = false;
  };
  mutable ScaleFrom scaleFrom_;
  mutable float scale_ = 1.0f;
  mutable bool scaleKnown_ = false;
};

}  // namespace engine::ui
