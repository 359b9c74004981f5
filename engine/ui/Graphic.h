#pragma once
// Base of every UI graphic (text, image, raw image): a colour, an optional material, and whether the
// pointer can hit it. What a renderer needs is readable here: the screen rectangle, the colour with
// the alpha groups applied, and the draw order through Canvas::GraphicsInDrawOrder.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Colors::white;
  // Whether the pointer can hit this graphic (and so be stopped by it).
  bool raycastTarget = true;
  MaterialPtr material;

  RectTransform* rectTransform() const;
  // The nearest canvas on this object or above it, or null.
  Canvas* canvas() const;
  // The colour with every alpha group above applied.
  Color EffectiveColor() const;
  // The rectangle in world units: screen pixels on a screen-space canvas.
  Rect ScreenRect() const;
  // Whether a screen point lies on this graphic.
  virtual bool Raycast(const glm::vec2& screenPoint) const;

  void Awake() override;
};

}  // namespace engine::ui
