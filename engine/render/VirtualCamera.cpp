/*
 * Computes the pose each virtual camera asks for and the noise that can shake it. Enabled cameras
 * register in one shared list, numbered by a counter that only rises. A noise picks its seed in
 * Awake, Advance moves its clock, and the offset methods sample six channels at that clock without
 * changing it.
 */
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraBrain.h"
#include "engine/core/SceneQuery.h"

namespace engine {

namespace {
std::vector<VirtualCamera*>& All() {
  static std::vector<VirtualCamera*> all;
  return all;
}
std::uint64_t g_enableCounter = 0;
std::uint32_t g_noiseSeeds = 0x2545F491u;
}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::allCameras() { return All(); }

void VirtualCamera::OnEnable() {
  // Enabling again gives a new, higher number and a place at the list's end.
  enableOrder_value_ = ++g_enableCounter;
  All().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(All(), this); }

CameraState VirtualCamera::State() const {
  CameraState s;
  s.position = transform()->position();
  s.rotation = transform()->rotation();
  if (Transform* f = follow.Get()) s.position = f->position() + followOffset;
  if (Transform* l = lookAt.Get()) {
    // Measured from the position after follow has been applied, so the camera aims from where it
    // will stand.
    glm::vec3 dir = l->position() - s.position;
    // With the target at the camera's own position there is no direction to normalise, so the
    // transform's rotation stays.
    if (glm::length(dir) > 1e-6f) s.rotation = glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0));
  }
  s.fieldOfView = fieldOfView;
  s.orthographicSize = orthographicSize;
  return s;
}

CameraNoise* VirtualCamera::noise() const { return GetComponent<CameraNoise>(); }

bool VirtualCamera::IsLive() const {
  for (CameraBrain* b : FindObjectsOfType<CameraBrain>())
    if (b->ActiveVirtualCamera() == this) return true;
  return false;
}

void CameraNoise::Awake() {
  // Seed 0 steps the shared number, so noises woken one after another get different seeds.
  rng_ = seed != 0 ? seed : (g_noiseSeeds = g_noiseSeeds * 1664525u + 1013904223u);
}

void CameraNoise::Advance(float dt) { clock_ += static_cast<double>(dt) * frequency * frequencyGain; }

float CameraNoise::Channel(int channel) const {
  // Smooth 1D value noise: hashed values at whole clock ticks, joined by a smoothstep.
  auto hash = [&](std::int64_t i) {
    std::uint32_t h = rng_ ^ static_cast<std::uint32_t>(i * 0x9E3779B1u) ^ static_cast<std::uint32_t>(channel * 0x85EBCA6Bu);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h) / 4294967295.0f * 2.0f - 1.0f;
  };
  // The shift makes channels read different stretches of the clock. At t = 3.5, f and s are 0.5,
  // giving the midpoint of the values hashed for ticks 3 and 4.
  double t = clock_ + channel * 17.31;
  auto i = static_cast<std::int64_t>(std::floor(t));
  auto f = static_cast<float>(t - static_cast<double>(i));
  float s = f * f * (3.0f - 2.0f * f);
  return hash(i) + (hash(i + 1) - hash(i)) * s;
}

glm::vec3 CameraNoise::PositionOffset() const {
  return amplitudeGain * positionAmplitude * glm::vec3(Channel(0), Channel(1), Channel(2));
}

glm::vec3 CameraNoise::RotationOffset() const {
  return amplitudeGain * rotationAmplitude * glm::vec3(Channel(3), Channel(4), Channel(5));
}

}  // namespace engine
