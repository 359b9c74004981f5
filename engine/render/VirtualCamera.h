#pragma once
// Virtual cameras: descriptions of where the real camera could stand, each with a priority. The
// camera brain on the real camera follows the highest priority one (ties: the most recently
// enabled) and blends to a new one with its default blend. A CameraNoise on a virtual camera shakes
// the real camera while that virtual camera is live.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;
class CameraNoise;

// A pose the real camera can take.
struct CameraState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  // Optional: stand at follow's position plus followOffset; turn to face lookAt.
  Ref<Transform> follow;
  glm::vec3 followOffset{0.0f};
  Ref<Transform> lookAt;

  // Where this camera would put the real camera now (without noise).
  CameraState State() const;
  CameraNoise* noise() const;
  // Whether a brain is showing it (alone or as the blend's destination).
  bool IsLive() const;

  // Enabled ones on active objects, in order of enabling (later ones win ties).
  static const std::vector<VirtualCamera*>& allCameras();
  std::uint64_t enableOrder_() const { return enableOrder_value_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t enableOrder_value_ = 0;
};

// Smooth noise added to the live camera's pose: offsets up to amplitudeGain times the profile's
// amplitudes, changing at frequencyGain times the profile's frequency.
class CameraNoise : public Component {
 public:
  float amplitudeGain = 1.0f;
  float frequencyGain = 1.0f;
  // The profile.
  glm::vec3 positionAmplitude{0.1f};
  glm::vec3 rotationAmplitude{1.0f};  // degrees
  float frequency = 1.0f;             // cycles per second at frequency gain 1
  std::uint32_t seed = 0;             // 0: one of its own

  // Advances the noise clock; the brain calls it once per frame for every live camera.
  void Advance(float dt);
  glm::vec3 PositionOffset() const;
  glm::vec3 RotationOffset() const;  // Euler degrees

  void Awake() override;

 private:
  float Channel(int channel) const;
  double clock_ = 0.0;
  std::uint32_t rng_ = 0;
};

}  // namespace engine
