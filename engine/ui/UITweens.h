#pragma once
// Tweens of UI values, on top of the generic tween. Each targets the component it animates (so
// KillTweens(component) and CompleteTweens(component) reach it) and dies silently with it. A missing
// component logs an error and gives a stale handle.
#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
}

namespace engine::ui {

class RectTransform;
class Graphic;
class Image;
class AlphaGroup;

Tween AnchorPosTo(RectTransform* rt, const glm::vec2& end, float duration);
Tween AnchorPosXTo(RectTransform* rt, float end, float duration);
Tween AnchorPosYTo(RectTransform* rt, float end, float duration);
Tween SizeDeltaTo(RectTransform* rt, const glm::vec2& end, float duration);
// The end is clamped to 0 to 1, like the fill amount itself.
Tween FillAmountTo(Image* image, float end, float duration);
Tween ColorTo(Graphic* graphic, const Color& end, float duration);
// The graphic's own alpha (its colour's a).
Tween FadeTo(Graphic* graphic, float end, float duration);
Tween FadeTo(AlphaGroup* group, float end, float duration);
// Material colours and floats by property name; the material must outlive the tween (kill it by
// target when the material goes).
Tween ColorTo(Material* material, const Color& end, float duration);
Tween FloatTo(Material* material, float end, const char* property, float duration);

}  // namespace engine::ui
