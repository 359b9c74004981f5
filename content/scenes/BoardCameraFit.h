#pragma once
// Frames the board in the part of the screen the HUD leaves free, on any window shape: the camera
// keeps its field of view, tilts within a few degrees of its authored pitch and moves (closer,
// farther, sideways) until the board's box fills as much of that part as it can, whole. It refits
// when the screen changes size.
//
//   cameraObject->AddComponentWith<content::BoardCameraFit>([&](auto& f) {
//     f.boundsMin = {-4, 0, -3}; f.boundsMax = {4, 0.5f, 6};   // the board, in world units
//     f.topInset = 320;                                          // HUD rows, in canvas units
//   });
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace content {

class BoardCameraFit : public engine::Component {
 public:
  // Authored: the board's world box, and the screen's edges kept free, in units of the portrait
  // reference layout (720 x 1280), which the HUD's canvases scale by the smaller screen ratio.
  glm::vec3 boundsMin{-1.0f}, boundsMax{1.0f};
  float topInset = 0.0f, bottomInset = 0.0f, sideInset = 0.0f;
  float pitchRange = 6.0f;   // degrees either way of the authored pitch

  void Awake() override;
  void Start() override { Fit(); }
  void LateUpdate() override;
  // Places the camera for the current screen size now.
  void Fit();

 private:
  int _fittedWidth = -1, _fittedHeight = -1;
  glm::vec3 _authoredEuler{0.0f}, _authoredPosition{0.0f};
};

}  // namespace content
