/*
 * Checks the parts that make up the tutorial's guidance: the animated hand and its manager, the
 * hand that walks a path of UI points, the cursor that reacts to the pointer, and the switch for
 * the overlay children. The tests build small object trees in code, mostly inactive, so that
 * fields and children are in place before activation runs the component's setup. Frames are then
 * advanced by hand and the resulting transforms, active flags and logged errors are compared. Path
 * positions follow from distance divided by speed plus the press and release times, so changing
 * one of these shifts every later checkpoint.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "level/FtueUI.h"
#include "level/HandInputController.h"
#include "level/PathFtue.h"
#include "level/TutorialHandAnimationHandler.h"
#include "level/TutorialHandManager.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {
namespace hand = Main::TutorialHand::Scripts;
using engine::ui::RectTransform;

class TutorialPiecesTest : public testsupport::HeadlessTest {
 protected:
  // The hand manager's instance and the overlay switch's statics live longer than a test, so they
  // are cleared before each one builds its own objects.
  void SetUp() override {
    HeadlessTest::SetUp();
    hand::TutorialHandManager::ResetStatics_();
    FtueUI::ResetStatics_();
  }
  // The cast is unchecked, so it may only be given objects that were created with a RectTransform
  // as their transform.
  static RectTransform* Rect(engine::GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
  static engine::GameObject* UiChild(const std::string& name, engine::Transform* parent, glm::vec2 at) {
    auto* go = engine::GameObject::CreateWith<RectTransform>(name, parent);
    Rect(go)->SetAnchoredPosition(at);
    return go;
  }
};

struct ControllerCase {
  int parameters;  // the first n type names, as triggers
  bool withAnimator;
  bool setUp;
  const char* error;
};

class HandController : public TutorialPiecesTest, public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(HandController, IsUsableOnlyWithOneParameterPerType) {
  const ControllerCase c = GetParam();
  // Created inactive because the handler checks its animator on activation; by then the controller
  // must be set and the field wired.
  auto* go = engine::GameObject::Create("Hand", nullptr, false);
  auto* animator = go->AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::AnimatorController>();
  // Seven parameters cover the types the valid case needs; with six, one type has no trigger and
  // the count check refuses the controller.
  for (int i = 0; i < c.parameters; ++i)
    controller->AddParameter(std::string(hand::HandAnimationName(hand::kHandAnimationTypes[static_cast<std::size_t>(i)])),
                             engine::AnimatorControllerParameterType::Trigger);
  animator->SetController(controller);
  auto* handler = go->AddComponentWith<hand::TutorialHandAnimationHandler>([&](hand::TutorialHandAnimationHandler& h) {
    // Without the animator only the field stays null. The component still sits on the same object,
    // so this case also shows that the handler does not look it up by itself.
    if (c.withAnimator) h.animator = animator;
  });
  testsupport::LogRecorder log;
  go->SetActive(true);
  EXPECT_EQ(handler->HasSetup(), c.setUp);
  if (*c.error) EXPECT_TRUE(log.Contains(c.error));
  else EXPECT_EQ(log.Errors(), 0);

  handler->SetTrigger(hand::HandAnimationType::Drag);
  if (c.setUp) {
    EXPECT_EQ(animator->TriggerCount("Drag"), 1);
    EXPECT_EQ(log.Errors(), 0);
  } else {
    EXPECT_EQ(animator->TriggerCount("Drag"), 0);
    // The recorder has been running since before activation, so two errors mean one from the
    // failed setup and at least one more from the trigger.
    EXPECT_GE(log.Errors(), 2) << "the later trigger fails too";
  }
}

INSTANTIATE_TEST_SUITE_P(Controllers, HandController,
                         ::testing::Values(ControllerCase{7, true, true, ""},
                                           ControllerCase{6, true, false, "Animator parameter count is not equal to enum"},
                                           ControllerCase{7, false, false, "Animator is null"}));

TEST_F(TutorialPiecesTest, TheHandManagerHidesItsModelUntilShown) {
  auto* go = engine::GameObject::Create("TutorialHand", nullptr, false);
  auto* model = engine::GameObject::Create("ModelHolder", go->transform());
  auto* m = go->AddComponentWith<hand::TutorialHandManager>([&](hand::TutorialHandManager& h) { h.modelHolder = model; });
  go->SetActive(true);
  // The model was created active, so it is the manager's own activation that hid it.
  EXPECT_FALSE(model->activeSelf());
  m->OpenModelHolder();
  EXPECT_TRUE(m->IsModelShown());
  m->CloseModelHolder();
  EXPECT_FALSE(model->activeSelf());
  EXPECT_EQ(hand::TutorialHandManager::Instance(), m);
}

class PathHand : public TutorialPiecesTest, public ::testing::WithParamInterface<bool> {};

// Three points 300 apart at 300 per second: a second each, a press (0.3 s) at the second point and a
// release (0.2 s) at the third, so a walk ends at 2.5 s.
TEST_P(PathHand, JumpsBackUnlessLoopedAndRunsOnRealTime) {
  const bool looped = GetParam();
  auto* canvasGo = engine::GameObject::CreateWith<RectTransform>("Canvas", nullptr, false);
  canvasGo->AddComponent<engine::ui::Canvas>();
  auto* a = UiChild("A", canvasGo->transform(), {0, 0});
  auto* b = UiChild("B", canvasGo->transform(), {300, 0});
  auto* c = UiChild("C", canvasGo->transform(), {300, 300});
  auto* handGo = UiChild("Hand", canvasGo->transform(), {0, 0});
  auto* path = canvasGo->AddComponentWith<PathFtue>([&](PathFtue& p) {
    p.handT = Rect(handGo);
    p.isLooped = looped;
    // The flag is the finger state wanted at the point, so only b and c change it. The walk
    // reaches b at 1.0 s, is pressed by 1.3 s, reaches c at 2.3 s and is released by 2.5 s.
    p.points = {{false, a, 300.0f, {}}, {true, b, 300.0f, {}}, {false, c, 300.0f, {}}};
  });
  engine::Time::timeScale = 0.0f;  // a paused game does not stop the hand
  canvasGo->SetActive(true);
  RunFrames(1);
  EXPECT_LT(glm::distance(Rect(handGo)->anchoredPosition(), glm::vec2(0, 0)), 1.0f) << "it starts at the first point";

  RunFor(0.5f);
  // On the first leg only x may change; the wide limits on x merely place the hand somewhere
  // between the two points.
  EXPECT_NEAR(Rect(handGo)->anchoredPosition().y, 0.0f, 1e-3f);
  EXPECT_GT(Rect(handGo)->anchoredPosition().x, 50.0f);
  EXPECT_LT(Rect(handGo)->anchoredPosition().x, 290.0f);
  EXPECT_FALSE(path->IsFingerPressed());
  RunFor(0.9f);  // 1.4 s: pressed at the second point
  EXPECT_TRUE(path->IsFingerPressed());
  // The press ends at 1.3 s, so at 1.4 s the tilt that goes with it is complete.
  EXPECT_NEAR(Rect(handGo)->localEulerAngles().x, 30.0f, 1.0f);
  RunFor(1.2f);  // 2.6 s: released at the third, the walk starts over
  EXPECT_FALSE(path->IsFingerPressed());
  const glm::vec2 at = Rect(handGo)->anchoredPosition();
  if (looped) {
    // Walking from the last point straight back to the first, (300, 300) to (0, 0) in 1.41 s.
    EXPECT_GT(at.y, 200.0f);
    // Equal coordinates show that the hand is on the diagonal, and not retracing its way through
    // the second point.
    EXPECT_NEAR(at.x, at.y, 1.0f);
    // This brings the return leg to about 1.2 s of its 1.41 s, so the hand is close to the first
    // point but has not yet arrived.
    RunFor(1.1f);
    const glm::vec2 later = Rect(handGo)->anchoredPosition();
    EXPECT_LT(later.y, 100.0f);
    EXPECT_NEAR(later.x, later.y, 1.0f);
  } else {
    // Jumped back to the first point and on its way to the second again.
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_LT(at.x, 100.0f);
  }

  // Deactivating mid-walk has to kill the tweens and also undo their effect: the hand returns to
  // the first point with no tilt. Kill returns how many it found, so 0 means none were left
  // behind.
  canvasGo->SetActive(false);
  EXPECT_EQ(engine::Tweens::Kill(PathFtue::kTweenId), 0) << "its tweens died with it";
  EXPECT_LT(glm::distance(Rect(handGo)->anchoredPosition(), glm::vec2(0, 0)), 1e-3f);
  EXPECT_NEAR(Rect(handGo)->localEulerAngles().x, 0.0f, 1e-3f);
  // The time scale is static and would stay at zero for whatever runs next. Only EXPECT checks
  // stand above, so a failed one does not skip this line.
  engine::Time::timeScale = 1.0f;
}

INSTANTIATE_TEST_SUITE_P(Looped, PathHand, ::testing::Bool());

TEST_F(TutorialPiecesTest, TheHandCursorShrinksWhilePressed) {
  auto* go = engine::GameObject::Create("Cursor");
  go->AddComponent<Quarn::Loft::HandInputController>();
  engine::Input::SetPointer(true, {100, 100});
  RunFor(0.3f);
  EXPECT_NEAR(go->transform()->localScale().x, 0.75f, 1e-4f);
  engine::Input::SetPointer(false, {100, 100});
  // A single frame catches the hand during its return; a version that snapped back would already
  // be at full scale here.
  RunFrames(1);
  EXPECT_LT(go->transform()->localScale().x, 1.0f) << "growing back, not at once";
  RunFor(0.3f);
  EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-4f);
}

TEST_F(TutorialPiecesTest, TheOverlaySwitchShowsItsNamedChildren) {
  auto* go = engine::GameObject::Create("Ftue", nullptr, false);
  // The overlays are looked up by these exact names. Both start inactive, so being active later
  // can only come from the switch calls.
  auto* joystick = engine::GameObject::Create("JoystickFtue", go->transform(), false);
  auto* drag = engine::GameObject::Create("DragFtue", go->transform(), false);
  testsupport::LogRecorder log;
  auto* ftue = go->AddComponent<FtueUI>();
  go->SetActive(true);
  EXPECT_TRUE(log.Contains("PathDragDropFtue")) << "the missing overlay is named";
  ftue->JoystickFtue(true);
  ftue->DragFtue(true);
  ftue->DragDropFtue(true);  // missing: nothing happens
  EXPECT_TRUE(joystick->activeSelf());
  EXPECT_TRUE(drag->activeSelf());
  ftue->DragFtue(false);
  EXPECT_FALSE(drag->activeSelf());
}

}  // namespace
