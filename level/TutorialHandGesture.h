#pragma once
// The hand's authored animations, played from its animation controller's parameters: each frame the
// last trigger set picks the gesture, which moves and presses the hand model between two board
// points (for Drag: press over the first point, carry to the second, let go, and again).
#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "level/HandAnimationType.h"

namespace Main::TutorialHand::Scripts {

class TutorialHandGesture : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> model;
  std::function<glm::vec3()> fromPoint;  // world point the gestures start over
  std::function<glm::vec3()> toPoint;    // world point a drag or a movement ends over
  float hoverHeight = 1.2f;
  float pressHeight = 0.5f;
  float pressedScale = 0.85f;
  float pressSeconds = 0.35f;
  float moveSeconds = 1.2f;
  float releaseSeconds = 0.3f;
  float restSeconds = 0.45f;
  float flickDistance = 1.5f;

  HandAnimationType Current() const { return _current; }
  // 0 with the finger up, 1 pressed down.
  float Pressed() const { return _pressed; }
  // Seconds into the current gesture's cycle.
  float CycleTime() const { return _t; }
  float DragCycleSeconds() const { return pressSeconds + moveSeconds + releaseSeconds + restSeconds; }

  void Update() override;

 private:
  void TakeTriggers();
  void Play();
  void Pose(const glm::vec3& ground, float pressed);

  HandAnimationType _current = HandAnimationType::Idle;
  float _t = 0.0f;
  float _pressed = 0.0f;
  // The model's authored scale, which the press shrinks.
  glm::vec3 _baseScale{1.0f};
  bool _hasBaseScale = false;
};

}  // namespace Main::TutorialHand::Scripts
