/*
 * Gives tests a headless fixture with two ready templates, one building an object that carries a
 * Probe and one that carries an Other. Probe notes its transform's position and parent during
 * OnEnable, so a test can check where the object stood at that moment and not just where it ended
 * up. The templates are registered after the base set-up and removed before the base tear-down.
 */
#pragma once
// Templates and a probe component shared by the pool tests.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace pooltest {

// Remembers where its object stood each time it was enabled.
class Probe : public engine::Component {
 public:
  int enables = 0;
  glm::vec3 positionAtEnable{0.0f};
  engine::Transform* parentAtEnable = nullptr;
  // A later enable overwrites the noted position and parent, while the count keeps growing.
  void OnEnable() override {
    ++enables;
    positionAtEnable = transform()->position();
    parentAtEnable = transform()->parent();
  }
};

class Other : public engine::Component {};

class PoolTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    engine::Prefabs::Register("Probe", [](engine::Transform* parent) {
      auto* go = engine::GameObject::Create("Probe", parent);
      go->AddComponent<Probe>();
      return go;
    });
    engine::Prefabs::Register("Other", [](engine::Transform* parent) {
      auto* go = engine::GameObject::Create("Other", parent);
      go->AddComponent<Other>();
      return go;
    });
  }
  void TearDown() override {
    engine::Prefabs::Unregister("Probe");
    engine::Prefabs::Unregister("Other");
    HeadlessTest::TearDown();
  }
  testsupport::LogRecorder log;
};

inline glm::quat Yaw(float degrees) { return engine::EulerToQuat({0.0f, degrees, 0.0f}); }

}  // namespace pooltest
