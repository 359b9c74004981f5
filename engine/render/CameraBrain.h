#pragma once
// The camera brain: on the real camera, after every Update, it follows the live virtual camera and
// writes the pose (and lens) into its own transform and camera.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

enum class CameraBlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear };

struct CameraBlendDefinition {
  CameraBlendStyle style = CameraBlendStyle::EaseInOut;
  float time = 2.0f;  // seconds
  // The blend's weight of the new camera at a fraction of the time.
  float Evaluate(float t) const;
};

class CameraBrain : public Component {
 public:
  CameraBlendDefinition defaultBlend;
  // true: blends and noise run on real time.
  bool ignoreTimeScale = false;

  VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  // The pose last written, with and without the noise.
  const CameraState& CurrentState() const { return noisy_; }
  const CameraState& CleanState() const { return current_; }

  // (new live camera, previous one).
  Event<VirtualCamera*, VirtualCamera*> cameraActivated;

  void LateUpdate() override;
  // Runs one step at once (tests, and after a cut that must show in this frame).
  void ManualUpdate(float dt);

 private:
  static VirtualCamera* Choose();
  void Write(const CameraState& s);

  Ref<VirtualCamera> live_;
  bool blending_ = false;
  bool hasState_ = false;
  CameraState from_;
  CameraState current_;
  CameraState noisy_;
  CameraBlendDefinition blend_;
  float blendElapsed_ = 0.0f;
};

}  // namespace engine
