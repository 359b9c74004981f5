/*
 * Checks the parameter side of an Animator and the record kept by Haptics. Make builds an animator
 * on a controller with one parameter of each of four types; the tests set and read these by name
 * or by hash, and count the warnings and errors that wrong use leaves in the log. The haptics test
 * needs neither the animator nor its controller.
 */
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Haptics.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using Type = engine::AnimatorControllerParameterType;

class AnimatorParametersTest : public testsupport::HeadlessTest {
 protected:
  Animator* Make() {
    auto controller = std::make_shared<AnimatorController>("Hand");
    controller->AddParameter("Drag", Type::Trigger).AddParameter("Held", Type::Bool).AddParameter("Step", Type::Int).AddParameter("Speed", Type::Float);
    auto* a = engine::GameObject::Create("Hand")->AddComponent<Animator>();
    // The local shared_ptr ends with this method, so the parameters the tests read later have to
    // live on through the animator.
    a->SetController(controller);
    return a;
  }
  testsupport::LogRecorder log;
};

TEST_F(AnimatorParametersTest, NamesHashToCrc32) {
  // The expected value is above the int32 maximum, so the cast turns it into the negative number a
  // signed hash gives.
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<std::int32_t>(0xCBF43926u));
  EXPECT_EQ(Animator::StringToHash(""), 0);
  EXPECT_NE(Animator::StringToHash("Drag"), Animator::StringToHash("drag"));
}

TEST_F(AnimatorParametersTest, ParametersAreSetAndReadByHashOrName) {
  Animator* a = Make();
  ASSERT_EQ(a->parameterCount(), 4);
  EXPECT_EQ(a->GetParameter(0).name, "Drag");
  EXPECT_EQ(a->GetParameter(0).nameHash(), Animator::StringToHash("Drag"));
  a->SetTrigger(Animator::StringToHash("Drag"));
  a->SetBool("Held", true);
  a->SetInteger("Step", 3);
  a->SetFloat("Speed", 1.5f);
  EXPECT_TRUE(a->GetBool("Drag"));
  EXPECT_EQ(a->TriggerCount("Drag"), 1);
  EXPECT_TRUE(a->GetBool("Held"));
  EXPECT_EQ(a->GetInteger("Step"), 3);
  EXPECT_EQ(a->GetFloat("Speed"), 1.5f);
  a->ResetTrigger("Drag");
  EXPECT_FALSE(a->GetBool("Drag"));
  EXPECT_EQ(log.Warnings(), 0);
}

TEST_F(AnimatorParametersTest, UnknownOrMistypedParametersAreWarnedAndIgnored) {
  Animator* a = Make();
  // Three misuses, one warning each: a name the controller lacks, an integer for a Bool and a bool
  // for an Int. The values stay at false and 0.
  a->SetTrigger("Idle");
  a->SetInteger("Held", 4);
  a->SetBool("Step", true);
  EXPECT_EQ(log.Warnings(), 3);
  EXPECT_FALSE(a->GetBool("Held"));
  EXPECT_EQ(a->GetInteger("Step"), 0);
  // Only indices 0 to 3 exist. A bad index yields a nameless parameter and logs an error, not a
  // warning.
  EXPECT_EQ(a->GetParameter(9).name, "");
  EXPECT_EQ(log.Errors(), 1);
  a->SetController(nullptr);
  EXPECT_EQ(a->parameterCount(), 0);
}

TEST_F(AnimatorParametersTest, HapticsRecordEveryPresetPlayed) {
  engine::Haptics::Initialize();
  engine::Haptics::Play(7);
  // One frame between the two plays makes their recorded frame numbers differ by exactly one.
  RunFrames(1);
  engine::Haptics::Play(0);
  ASSERT_EQ(engine::Haptics::PlayedCount(), 2);
  EXPECT_EQ(engine::Haptics::played()[0].preset, 7);
  EXPECT_EQ(engine::Haptics::played()[1].frame, engine::Haptics::played()[0].frame + 1);
  EXPECT_EQ(engine::Haptics::LastPreset(), 0);
  EXPECT_TRUE(log.Contains("Haptic preset 7"));
  engine::Engine::Reset();
  EXPECT_EQ(engine::Haptics::PlayedCount(), 0);
  EXPECT_FALSE(engine::Haptics::initialized());
}

}  // namespace
