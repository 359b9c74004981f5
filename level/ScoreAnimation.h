#pragma once
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace Main::Scripts::Sort {

// The sprite that carries a clear to the goal bar. A reused sprite starts at scale 0 (its last
// flight ended shrinking), so it pops in.
class ScoreAnimation : public engine::Component {
 public:
  static constexpr float PopDuration = 0.25f;

  void GoToPoint(glm::vec2 target, engine::Ease ease, float duration, std::function<void()> onComplete);

 private:
  void ScaleZero(std::function<void()> onComplete);
};

}  // namespace Main::Scripts::Sort
