/*
 * Feeds scripted presses, drags and releases into the input and checks what components see of them
 * in Update. A ScriptedPointer queues one pointer state per frame; Play runs the whole queue,
 * while FeedNextFrame hands over one state and leaves running the frame to the caller.
 * PointerProbe records the state of each frame, and Picker turns a press into a physics ray
 * through the main camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "support/Headless.h"

namespace {

using namespace engine;

struct Seen {
  bool down, held, up;
  glm::vec2 pos;
  int touches;
  TouchPhase phase;
};

// What Update sees of the pointer, frame by frame.
class PointerProbe : public Component {
 public:
  std::vector<Seen> frames;
  void Update() override {
    // Stationary is only a filler for frames without a touch; the real phase can be asked for only
    // when there is one.
    Seen s{Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
           glm::vec2(Input::mousePosition()), Input::touchCount(), TouchPhase::Stationary};
    if (s.touches > 0) s.phase = Input::GetTouch(0).phase;
    frames.push_back(s);
  }
};

// Casts the camera's ray through the pointer when it goes down, as the board's input does.
class Picker : public Component {
 public:
  int mask = Physics::DefaultRaycastLayers;
  std::vector<std::string> picked;
  void Update() override {
    if (!Input::GetMouseButtonDown(0)) return;
    Camera* cam = Camera::main();
    // With no main camera nothing is recorded, whereas a ray that misses is recorded as "-".
    if (!cam) return;
    if (auto hit = Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), Physics::kInfinity, mask))
      picked.push_back(hit->gameObject()->name);
    else
      picked.push_back("-");
  }
};

class PointerTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    probe = GameObject::Create("probe")->AddComponent<PointerProbe>();
    RunFrames(1);  // the probe starts
    // Drops the start-up frame, so that frames[0] is the first frame of the script.
    probe->frames.clear();
  }
  PointerProbe* probe = nullptr;
};

TEST_F(PointerTest, PressDragAndReleaseFrameByFrame) {
  ScriptedPointer p;
  p.PressAt({100, 200}).DragTo({160, 500}, 3).Release();
  // One frame for the press, three for the drag and one for the release.
  EXPECT_EQ(p.PendingFrames(), 5u);
  EXPECT_EQ(p.Play(), 5);
  EXPECT_TRUE(p.Done());
  struct Want {
    bool down, held, up;
    glm::vec2 pos;
    TouchPhase phase;
  };
  // The drag moves by a third of the way each frame, (60, 300) / 3 = (20, 100), and lands exactly
  // on its target. The release keeps that position and still counts as a touch.
  const std::vector<Want> want = {
      {true, true, false, {100, 200}, TouchPhase::Began},  {false, true, false, {120, 300}, TouchPhase::Moved},
      {false, true, false, {140, 400}, TouchPhase::Moved}, {false, true, false, {160, 500}, TouchPhase::Moved},
      {false, false, true, {160, 500}, TouchPhase::Ended},
  };
  // Stops the test on a wrong count, as the loop indexes both lists together.
  ASSERT_EQ(probe->frames.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Seen& s = probe->frames[i];
    EXPECT_EQ(s.down, want[i].down) << "frame " << i;
    EXPECT_EQ(s.held, want[i].held) << "frame " << i;
    EXPECT_EQ(s.up, want[i].up) << "frame " << i;
    EXPECT_EQ(s.pos, want[i].pos) << "frame " << i;
    EXPECT_EQ(s.touches, 1) << "frame " << i;
    EXPECT_EQ(s.phase, want[i].phase) << "frame " << i;
  }
  // The touch is gone in the frames after the one that ended it.
  p.Wait(2).Play();
  EXPECT_EQ(probe->frames.back().touches, 0);
  EXPECT_FALSE(probe->frames.back().held);
}

TEST_F(PointerTest, TapsAndRepeatedPressesEachShowAPress) {
  ScriptedPointer p;
  // The second PressAt comes while the pointer is still held. A release has to go in between, or
  // the button would never go up and no new press would show.
  p.TapAt({10, 10}).PressAt({20, 20}).PressAt({30, 30}).Release();
  p.Play();
  std::vector<bool> downs;
  for (const Seen& s : probe->frames) downs.push_back(s.down);
  // tap: press, release; press; (release inserted); press; release
  EXPECT_EQ(downs, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(PointerTest, StepwiseFeedingAndBadCounts) {
  int warnings = 0;
  auto token = Application::logMessageReceived.Add([&](const std::string&, const engine::StackTrace&, LogType t) {
    if (t == LogType::Warning) ++warnings;
  });
  ScriptedPointer p;
  // A drag over zero frames warns but still takes one frame, so two are pending with the press.
  p.PressAt({0, 0}).DragTo({50, 0}, 0);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(p.PendingFrames(), 2u);
  EXPECT_TRUE(p.FeedNextFrame());
  RunFrames(1);
  EXPECT_TRUE(probe->frames.back().down);
  RunFrames(1);  // nothing fed: the pointer stays held where it was
  EXPECT_TRUE(probe->frames.back().held);
  EXPECT_EQ(probe->frames.back().pos, glm::vec2(0, 0));
  EXPECT_TRUE(p.FeedNextFrame());
  // The queue is empty, so this returns false, and the position fed just before still holds for
  // the next frame.
  EXPECT_FALSE(p.FeedNextFrame());
  RunFrames(1);
  EXPECT_EQ(probe->frames.back().pos, glm::vec2(50, 0));
  // The first release is valid; the second finds nothing pressed and warns as it is queued, before
  // any frame runs.
  p.Release().Release();
  EXPECT_EQ(warnings, 2);
  Application::logMessageReceived.Remove(token);
}

TEST_F(PointerTest, PressOnAWorldObjectPicksItThroughTheCamera) {
  auto* camGo = GameObject::Create("camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 10, -6});
  camGo->transform()->SetEulerAngles({60, 0, 0});
  Camera* cam = camGo->AddComponent<Camera>();
  auto* node = GameObject::Create("node");
  node->transform()->SetPosition({1.5f, 0, 2});
  node->AddComponent<BoxCollider>();
  auto* picker = GameObject::Create("picker")->AddComponent<Picker>();
  // The picker ignores this frame as nothing is pressed, so its list is still empty when the
  // script starts.
  RunFrames(1);

  ScriptedPointer p;
  // The first tap aims a little above the node's centre, the second 3.5 units to its left, where
  // there is no collider. Each tap has one press frame and so adds one entry.
  p.TapAt(cam->WorldToScreenPoint({1.5f, 0.4f, 2})).TapAt(cam->WorldToScreenPoint({-2, 0, 2}));
  p.Play();
  EXPECT_EQ(picker->picked, (std::vector<std::string>{"node", "-"}));
}

}  // namespace
