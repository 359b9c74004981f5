#pragma once
#include <string>

#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A text label drawn inside its rectangle.
class Text : public Graphic {
 public:
  std::string text;
  std::string font;   // resource name; "" for the default font
  int fontSize = 14;  // canvas units (times the canvas scale on screen)
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool richText = true;
  bool bestFit = false;
};

}  // namespace engine::ui
