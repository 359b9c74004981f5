#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// A sprite (by resource name; "" draws a plain rectangle of the colour), whole or partly filled.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
  // 2 top, 3 left; Radial90 and Radial180 0 bottom left / bottom, and on round the corners or edges.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The shown part, 0 to 1 (only drawn that way when `type` is Filled); set values are clamped.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float value) { fillAmount_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine::ui
