/*
 * Turns short calls into the objects of a UI tree. UiObject makes a rectangle and places it by an
 * anchor preset, CanvasObject makes the root above it, and the image, text and button helpers add
 * graphics and return the component for the caller to adjust. GridLayout does its work at run time
 * instead, placing its active children anew on each late update.
 */
#include "content/ui/UiBuild.h"

namespace content::ui {

using engine::GameObject;
using engine::ui::AnchorPresets;
using engine::ui::RectTransform;

// The cast is unchecked, so the object must have been created with a RectTransform, as UiObject
// and CanvasObject do.
RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* UiObject(const std::string& name, engine::Transform* parent, AnchorPresets preset, glm::vec2 position,
                     glm::vec2 size, bool active) {
  auto* go = GameObject::CreateWith<RectTransform>(name, parent, active);
  auto* rt = Rect(go);
  // The preset comes first because position and size are relative to the anchors it sets: under
  // StretchAll a size of {0, 0} means as large as the parent.
  rt->SetAnchorPreset(preset, true);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

GameObject* CanvasObject(const std::string& name, int sortingOrder) {
  auto* go = GameObject::CreateWith<RectTransform>(name, nullptr, false);
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->referenceResolution = kReferenceResolution;
  canvas->matchWidthOrHeight = 0.5f;
  // The whole portrait layout stays on screen in a landscape or a narrow window.
  canvas->screenMatchMode = engine::ui::ScreenMatchMode::Expand;
  canvas->sortingOrder = sortingOrder;
  return go;
}

engine::ui::Image* AddImage(GameObject* go, const engine::Color& color, const std::string& sprite) {
  auto* image = go->AddComponent<engine::ui::Image>();
  image->color = color;
  image->sprite = sprite;
  return image;
}

engine::ui::Text* AddText(GameObject* go, const std::string& text, int fontSize, const engine::Color& color,
                          engine::TextAnchor alignment) {
  auto* label = go->AddComponent<engine::ui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = alignment;
  // Text lets the pointer through, so a tap on a button's label still reaches the button.
  label->raycastTarget = false;
  return label;
}

engine::ui::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, int fontSize,
                        const engine::Color& color) {
  auto* go = UiObject(name, parent, AnchorPresets::StretchAll, {0, 0}, {0, 0});
  return AddText(go, text, fontSize, color);
}

engine::ui::Button* MakeButton(const std::string& name, engine::Transform* parent, AnchorPresets preset,
                               glm::vec2 position, glm::vec2 size, const engine::Color& color, const std::string& label,
                               int fontSize) {
  auto* go = UiObject(name, parent, preset, position, size);
  AddImage(go, color);
  auto* button = go->AddComponent<engine::ui::Button>();
  // An empty label makes no child at all, not an empty one.
  if (!label.empty()) Label(go->transform(), "Label", label, fontSize, palette::cream);
  return button;
}

void GridLayout::LateUpdate() {
  auto* own = dynamic_cast<RectTransform*>(transform());
  // The column count is a divisor below, so anything under 1 leaves the children where they are.
  if (!own || columns < 1) return;
  const float rowWidth = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
  int index = 0;
  for (engine::Transform* child : transform()->Children_()) {
    auto* rt = dynamic_cast<RectTransform*>(child);
    // Skipped children do not advance the index, so the grid closes up around hidden ones.
    if (!rt || !child->gameObject()->activeSelf()) continue;
    const int column = index % columns, row = index / columns;
    rt->SetAnchorPreset(AnchorPresets::TopCenter, true);
    rt->SetSizeDelta(cellSize);
    // With 5 columns of 112 and gaps of 16 a row is 624 wide, so column 0 is centred at -256 and
    // column 4 at 256. Index 7 is column 2 of row 1, which gives x 0 and y -56 - 128 = -184.
    rt->SetAnchoredPosition({-rowWidth * 0.5f + cellSize.x * 0.5f + static_cast<float>(column) * (cellSize.x + spacing.x),
                             -cellSize.y * 0.5f - static_cast<float>(row) * (cellSize.y + spacing.y)});
    ++index;
  }
}

}  // namespace content::ui
