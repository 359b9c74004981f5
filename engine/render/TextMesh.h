#pragma once
// World-space text labels (for example the score on a shelf lock).
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace engine {

// Where a text's block sits relative to its rectangle or anchor point.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class TextMesh : public Component {
 public:
  std::string text;
  std::string font;  // resource name; "" for the default font
  int fontSize = 0;  // 0: the font's own size
  float characterSize = 1.0f;
  float lineSpacing = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  FontStyle fontStyle = FontStyle::Normal;
  Color color = Colors::white;
  // Drawn after the renderers of this sorting order and the lower ones, under higher ones; by
  // default over every renderer.
  int sortingOrder = 1 << 30;
};

}  // namespace engine
