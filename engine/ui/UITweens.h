#pragma once
// Tweens of UI values, on top of the generic tween. Each targets the component it animates (so
// DOKill(component) and DOComplete(component) reach it) and dies silently with it. A missing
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

Tween DOAnchorPos(RectTransform* rt, const glm::vec2& end, float duration);
Tween DOAnchorPosX(RectTransform* rt, float end, float duration);
Tween DOAnchorPosY(RectTransform* rt, float end, float duration);
Tween DOSizeDelta(RectTransform* rt, const glm::vec2& end, float duration);
// The end is clamped to 0 to 1, like the fill amount itself.
Tween DOFillAmount(Image* image, float end, float duration);
Tween DOColor(Graphic* graphic, const Color& end, float duration);
// The graphic's own alpha (its colour's a).
Tween DOFade(Graphic* graphic, float end, float duration);
Tween DOFade(AlphaGroup* group, float end, float duration);
// Material colours and floats by property name; the material must outlive the tween (kill it by
// target when the material goes).
Tween DOColor(Material* material, const Color& end, float duration);
Tween DOFloat(Material* material, float end, const char* property, float duration);

}  // namespace engine::ui
