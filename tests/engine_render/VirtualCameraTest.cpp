/*
 * Drives a CameraBrain that sits on the main camera and checks which virtual camera it follows,
 * how it blends between two of them and how noise is laid over the result. Rig builds the virtual
 * cameras; most tests then step the brain by hand with ManualUpdate and read the outcome from the
 * real camera's transform and field of view. The delta given to ManualUpdate sets the blend and
 * noise time, so the expected positions can be worked out exactly. The last test leaves the
 * stepping to the engine's own frame loop.
 */
#include "engine/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "support/Headless.h"

namespace {

using engine::CameraBlendStyle;
using engine::CameraBrain;
using engine::VirtualCamera;

class VirtualCameraTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    auto* go = engine::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    camera = go->AddComponent<engine::Camera>();
    brain = go->AddComponent<CameraBrain>();
  }
  // The component is added before its priority is set, so the order of Rig calls is the order of
  // enabling, which decides ties.
  static VirtualCamera* Rig(const char* name, glm::vec3 at, int priority, float fov = 60.0f) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    v->fieldOfView = fov;
    return v;
  }
  float X() const { return camera->transform()->position().x; }
  engine::Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(VirtualCameraTest, TheHighestPriorityIsLiveAndTiesGoToTheLatestEnabled) {
  VirtualCamera* a = Rig("A", {1, 0, 0}, 10);
  VirtualCamera* b = Rig("B", {2, 0, 0}, 5);
  brain->ManualUpdate(0.0f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  EXPECT_TRUE(a->IsLive());
  EXPECT_EQ(X(), 1.0f);  // the first camera is a cut
  b->priority = 10;
  brain->ManualUpdate(0.0f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);  // a tie, and B was enabled after A
  // Switching the object off and on enables A anew. It is now the later of two cameras with
  // priority 10 and wins the tie it lost before.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  brain->ManualUpdate(0.0f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  EXPECT_FALSE(b->IsLive());
  a->SetEnabled(false);
  brain->ManualUpdate(0.0f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
}

TEST_F(VirtualCameraTest, ASwitchBlendsWithTheDefaultBlend) {
  VirtualCamera* a = Rig("A", {0, 0, 0}, 1, 40.0f);
  VirtualCamera* b = Rig("B", {10, 0, 0}, 0, 80.0f);
  brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
  brain->ManualUpdate(0.0f);
  int activations = 0;
  // Added after the first update, so A becoming live is not counted and the total of 1 stands for
  // the switch to B alone.
  brain->cameraActivated.Add([&](VirtualCamera* to, VirtualCamera* from) {
    ++activations;
    EXPECT_EQ(to, b);
    EXPECT_EQ(from, a);
  });
  a->priority = 0;
  b->priority = 1;
  brain->ManualUpdate(0.1f);  // the switch itself starts from where the camera was
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(X(), 0.0f);
  // The 0.1 s of the switching update does not count towards the blend, so this is t = 0.25: 3 *
  // 0.0625 - 2 * 0.015625 = 0.15625, or x = 1.5625.
  brain->ManualUpdate(0.25f);
  EXPECT_NEAR(X(), 10.0f * 0.15625f, 1e-4f);  // 3t^2 - 2t^3 at a quarter
  brain->ManualUpdate(0.25f);
  EXPECT_NEAR(X(), 5.0f, 1e-4f);
  EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-3f);
  brain->ManualUpdate(0.5f);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(X(), 10.0f);
  EXPECT_EQ(camera->fieldOfView, 80.0f);
  EXPECT_EQ(activations, 1);
}

TEST_F(VirtualCameraTest, BlendStyles) {
  struct Case {
    CameraBlendStyle style;
    float atHalf;
  };
  // In and out styles mirror each other, so their values at half time add up to 1: 0.25 + 0.75 for
  // the hard pair, 0.375 + 0.625 for the soft one.
  const Case cases[] = {{CameraBlendStyle::Cut, 1.0f},      {CameraBlendStyle::Linear, 0.5f},
                        {CameraBlendStyle::EaseInOut, 0.5f}, {CameraBlendStyle::HardIn, 0.25f},
                        {CameraBlendStyle::HardOut, 0.75f},  {CameraBlendStyle::EaseIn, 0.375f},
                        {CameraBlendStyle::EaseOut, 0.625f}};
  for (const Case& k : cases) {
    // Evaluate takes a fraction of the blend, not seconds: with a length of 2, Linear still gives
    // 0.5 at 0.5. Arguments past 1 hold the end value.
    engine::CameraBlendDefinition d{k.style, 2.0f};
    EXPECT_NEAR(d.Evaluate(0.5f), k.atHalf, 1e-6f) << static_cast<int>(k.style);
    EXPECT_EQ(d.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(d.Evaluate(7.0f), 1.0f);
  }
}

TEST_F(VirtualCameraTest, NoiseShakesTheCameraWithoutMovingItsRestingPose) {
  VirtualCamera* a = Rig("A", {0, 5, -10}, 1);
  auto* noise = a->gameObject()->AddComponent<engine::CameraNoise>();
  noise->amplitudeGain = 0.0f;
  brain->ManualUpdate(0.1f);
  EXPECT_EQ(camera->transform()->position(), glm::vec3(0, 5, -10));
  noise->amplitudeGain = 2.0f;
  float moved = 0.0f;
  for (int i = 0; i < 30; ++i) {
    brain->ManualUpdate(1.0f / 60.0f);
    glm::vec3 off = camera->transform()->position() - glm::vec3(0, 5, -10);
    moved = std::max(moved, glm::length(off));
    // The offset on an axis is bounded by the gain times that axis's amplitude; the small extra
    // allows for float rounding.
    EXPECT_LE(std::abs(off.x), 2.0f * noise->positionAmplitude.x + 1e-5f);
  }
  EXPECT_GT(moved, 0.0f);
  // CleanState is the pose before noise, so it matches the rig exactly while the camera itself is
  // shaken.
  EXPECT_EQ(brain->CleanState().position, glm::vec3(0, 5, -10));
  // A frequency gain of 0 freezes the shake where it is.
  noise->frequencyGain = 0.0f;
  glm::vec3 frozen = camera->transform()->position();
  brain->ManualUpdate(0.5f);
  EXPECT_EQ(camera->transform()->position(), frozen);
  noise->amplitudeGain = 0.0f;
  brain->ManualUpdate(0.1f);
  EXPECT_EQ(camera->transform()->position(), glm::vec3(0, 5, -10));
}

TEST_F(VirtualCameraTest, TheBrainRunsAfterUpdateEachFrame) {
  Rig("A", {3, 0, 0}, 1);
  RunFrames(2);
  EXPECT_EQ(X(), 3.0f);
}

}  // namespace
