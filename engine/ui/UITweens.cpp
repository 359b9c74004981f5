/*
 * Builds tweens that animate UI components and materials through a getter and a setter. Each
 * function logs an error and returns an empty Tween when its object is missing; otherwise the
 * object becomes the tween's target. The lambdas hold plain pointers, so they do not keep the
 * object alive while the tween runs.
 */
#include "engine/ui/UITweens.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// Tested once, when the tween is made, not at later steps.
bool Check(const Object* o, const char* what) {
  if (o && !o->IsDestroyed()) return true;
  Debug::LogError(std::string(what) + ": the component is missing or destroyed; no tween");
  return false;
}
Tween On(Tween t, const Object* target) { return t.SetTarget(target); }
}  // namespace

Tween AnchorPosTo(RectTransform* rt, const glm::vec2& end, float duration) {
  if (!Check(rt, "AnchorPosTo")) return {};
  return On(Tweens::To([rt] { return rt->anchoredPosition(); }, [rt](glm::vec2 v) { rt->SetAnchoredPosition(v); },
                        end, duration),
            rt);
}

Tween AnchorPosXTo(RectTransform* rt, float end, float duration) {
  if (!Check(rt, "AnchorPosXTo")) return {};
  // The setter reads the other axis afresh at each step, so an X and a Y tween can run on one
  // rectangle together.
  return On(Tweens::To([rt] { return rt->anchoredPosition().x; },
                        [rt](float v) { rt->SetAnchoredPosition({v, rt->anchoredPosition().y}); }, end, duration),
            rt);
}

Tween AnchorPosYTo(RectTransform* rt, float end, float duration) {
  if (!Check(rt, "AnchorPosYTo")) return {};
  return On(Tweens::To([rt] { return rt->anchoredPosition().y; },
                        [rt](float v) { rt->SetAnchoredPosition({rt->anchoredPosition().x, v}); }, end, duration),
            rt);
}

Tween SizeDeltaTo(RectTransform* rt, const glm::vec2& end, float duration) {
  if (!Check(rt, "SizeDeltaTo")) return {};
  // Each step goes through SetSizeDelta and so lays out the descendants again, which makes this
  // dearer than a move on a big tree.
  return On(Tweens::To([rt] { return rt->sizeDelta(); }, [rt](glm::vec2 v) { rt->SetSizeDelta(v); }, end, duration), rt);
}

// The end is clamped like the setter's values: a linear run from 0 to 2 would otherwise be full at
// half time and then stand still.
Tween FillAmountTo(Image* image, float end, float duration) {
  if (!Check(image, "FillAmountTo")) return {};
  return On(Tweens::To([image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); },
                        std::clamp(end, 0.0f, 1.0f), duration),
            image);
}

// Writes alpha along with the rest, so it competes with a FadeTo running on the same graphic.
Tween ColorTo(Graphic* graphic, const Color& end, float duration) {
  if (!Check(graphic, "ColorTo")) return {};
  return On(Tweens::To([graphic] { return graphic->color; }, [graphic](glm::vec4 v) { graphic->color = v; }, end,
                        duration),
            graphic);
}

Tween FadeTo(Graphic* graphic, float end, float duration) {
  if (!Check(graphic, "FadeTo")) return {};
  return On(Tweens::To([graphic] { return graphic->color.a; }, [graphic](float v) { graphic->color.a = v; }, end,
                        duration),
            graphic);
}

// Graphic::EffectiveColor multiplies the group alpha in, so the graphics' own colours stay as they
// are.
Tween FadeTo(AlphaGroup* group, float end, float duration) {
  if (!Check(group, "FadeTo")) return {};
  return On(Tweens::To([group] { return group->alpha; }, [group](float v) { group->alpha = v; }, end, duration), group);
}

// Changes the material itself, so graphics sharing it change together.
Tween ColorTo(Material* material, const Color& end, float duration) {
  if (!material) {
    Debug::LogError("ColorTo: the material is missing; no tween");
    return {};
  }
  return Tweens::To([material] { return material->color(); }, [material](glm::vec4 v) { material->SetColor(v); }, end,
                     duration)
      .SetTarget(static_cast<const void*>(material));
}

Tween FloatTo(Material* material, float end, const char* property, float duration) {
  if (!material || !property) {
    Debug::LogError("FloatTo: the material or property is missing; no tween");
    return {};
  }
  // Resolved once: the steps use the id, so the property string need not outlive this call.
  const std::int32_t id = Shader::PropertyToID(property);
  return Tweens::To([material, id] { return material->GetFloat(id); },
                     [material, id](float v) { material->SetFloat(id, v); }, end, duration)
      .SetTarget(static_cast<const void*>(material));
}

}  // namespace engine::ui
