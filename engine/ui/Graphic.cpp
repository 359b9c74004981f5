/*
 * Answers questions about a graphic's colour, canvas, bounds and hits by asking its RectTransform
 * and the objects above it on each call, with nothing cached.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

void Graphic::Awake() {
  if (!rectTransform()) Debug::LogError("A UI graphic needs a RectTransform (create its object with CreateWith<RectTransform>)", this);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

Color Graphic::EffectiveColor() const {
  Color c = color;
  c.a *= AlphaGroup::CombinedAlpha(gameObject());
  return c;
}

// Empty without a RectTransform. For a turned graphic these are the upright bounds, larger than
// the area Raycast accepts.
Rect Graphic::ScreenRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->WorldRect() : Rect{};
}

bool Graphic::Raycast(const glm::vec2& screenPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsWorldPoint(screenPoint);
}

}  // namespace engine::ui
