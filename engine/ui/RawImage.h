#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// A texture by resource name, with the part of it shown (uv x, y, width, height).
class RawImage : public Graphic {
 public:
  std::string texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine::ui
