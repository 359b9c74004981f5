#pragma once
// Small helpers for building UI trees in code, as a layout editor would author them.
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::ui {

inline constexpr glm::vec2 kReferenceResolution{720.0f, 1280.0f};
// How far down from the top the in-game HUD's rows reach, in reference units: the board is framed
// below it.
inline constexpr float kHudHeight = 312.0f;

namespace palette {
inline constexpr engine::Color ink{0.16f, 0.13f, 0.2f, 1.0f};
inline constexpr engine::Color panel{0.25f, 0.22f, 0.3f, 0.92f};
// Cards and windows over the board: opaque, so that nothing of the board shows through them.
inline constexpr engine::Color card{0.25f, 0.22f, 0.3f, 1.0f};
inline constexpr engine::Color dim{0.06f, 0.05f, 0.09f, 0.82f};
inline constexpr engine::Color cream{0.98f, 0.95f, 0.88f, 1.0f};
inline constexpr engine::Color green{0.36f, 0.8f, 0.42f, 1.0f};
inline constexpr engine::Color red{0.93f, 0.33f, 0.3f, 1.0f};
inline constexpr engine::Color orange{0.94f, 0.58f, 0.34f, 1.0f};
inline constexpr engine::Color gold{1.0f, 0.85f, 0.3f, 1.0f};
inline constexpr engine::Color grey{0.55f, 0.53f, 0.6f, 1.0f};
}  // namespace palette

engine::ui::RectTransform* Rect(engine::GameObject* go);

// A rectangle under `parent`, anchored and pivoted by the preset.
engine::GameObject* UiObject(const std::string& name, engine::Transform* parent, engine::ui::AnchorPresets preset,
                             glm::vec2 position, glm::vec2 size, bool active = true);
// A screen-space canvas scaled from the 720x1280 portrait reference, created inactive so that the
// caller can finish authoring before anything wakes.
engine::GameObject* CanvasObject(const std::string& name, int sortingOrder);
engine::ui::Image* AddImage(engine::GameObject* go, const engine::Color& color, const std::string& sprite = "");
engine::ui::Text* AddText(engine::GameObject* go, const std::string& text, int fontSize, const engine::Color& color,
                          engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A label filling `parent`.
engine::ui::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, int fontSize,
                        const engine::Color& color);
// A button with an image and a centred label child "Label".
engine::ui::Button* MakeButton(const std::string& name, engine::Transform* parent, engine::ui::AnchorPresets preset,
                               glm::vec2 position, glm::vec2 size, const engine::Color& color, const std::string& label,
                               int fontSize = 40);

// Lays its children out in a grid of fixed cells, row by row from the top (a layout group).
class GridLayout : public engine::Component {
 public:
  int columns = 4;
  glm::vec2 cellSize{140.0f, 140.0f};
  glm::vec2 spacing{24.0f, 24.0f};
  void LateUpdate() override;
};

}  // namespace content::ui
