#pragma once
// A guidance hand on a canvas that walks a path of points, pressing and lifting its finger where
// the points say, on real time (it keeps walking while the game is paused).
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/TapFeedback.h"

class PathFtue : public engine::Component {
 public:
  static constexpr const char* kTweenId = "FingerMove";

  struct PathPoint {
    bool shouldFingerPress = false;
    engine::Ref<engine::GameObject> target;
    float handSpeed = 300.0f;     // canvas units per second
    glm::vec2 targetPos{0.0f};  // computed when enabled
  };

  std::vector<PathPoint> points;  // authored

  // Authored.
  engine::Ref<engine::ui::RectTransform> handT;
  bool isLooped = false;
  float xRotation = 30.0f;
  float yRotation = 0.0f;
  float zRotation = 15.0f;

  bool IsFingerPressed() const { return _fingerPressed; }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void ComputeTargets();
  engine::Routine Walk();

  engine::Ref<Quarn::Loft::UI::TapFeedback::TapFeedbackController> _tapFeedbackController;
  engine::Ref<engine::ui::Canvas> canvas;
  bool _fingerPressed = false;
};
