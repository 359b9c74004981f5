#pragma once
// The loading scene's two looping decorations.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace Quarn::Loft::UI {

// A row of dots (the children): the first slides to the far end while each other dot hops one
// place back, then the movement runs back; each dot's colour follows its place in the row.
class LoadingSphereAnimation : public engine::Component {
 public:
  engine::Color leftColor{1.0f, 0.55f, 0.2f, 1.0f};
  engine::Color rightColor{0.3f, 0.7f, 1.0f, 1.0f};
  // Half-movements per second.
  float speed = 1.5f;
  float jumpPower = 100.0f;

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  engine::Routine Loop();
  std::vector<engine::Transform*> Dots() const;
  std::vector<float> _places;
};

}  // namespace Quarn::Loft::UI

// Four squares around a pivot (the children "Pivot" and "Corner"): they shrink, turn around the
// pivot and grow again, taking the next colour of the list on every loop.
class LoadingSquareAnimation : public engine::Component {
 public:
  float shrinkDuration = 0.25f;
  float turnDuration = 0.35f;
  float growDuration = 0.25f;
  std::vector<engine::Color> colors{{1.0f, 0.55f, 0.2f, 1.0f}, {0.3f, 0.7f, 1.0f, 1.0f}, {0.5f, 0.85f, 0.4f, 1.0f}};

  void Start() override;
  void OnDisable() override;
  int ColorIndex() const { return _colorIndex; }

 private:
  engine::Routine Loop();
  int _colorIndex = 0;
};
