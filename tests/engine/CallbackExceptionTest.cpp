// A component callback that throws: logged with the component and object named, the frame goes on,
// and a component that throws again is disabled.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

// Throws from the one callback named in the field below and passes quietly through the others, so
// a single class covers every case of the tests.
class Thrower : public engine::Component {
 public:
  std::string in;  // the callback that throws
  int updates = 0;
  void Check(const char* callback) {
    if (in == callback) throw std::runtime_error(std::string("boom in ") + callback);
  }
  void Awake() override { Check("Awake"); }
  void OnEnable() override { Check("OnEnable"); }
  void Start() override { Check("Start"); }
  void Update() override {
    // Counted before the check, so a call that throws is counted too.
    ++updates;
    Check("Update");
  }
  void LateUpdate() override { Check("LateUpdate"); }
  void OnDisable() override { Check("OnDisable"); }
  void OnDestroy() override { Check("OnDestroy"); }
  void OnApplicationFocus(bool) override { Check("OnApplicationFocus"); }
};

// A healthy neighbour: its count shows whether frames kept running around the faulty object.
class Counter : public engine::Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

using CallbackExceptionTest = testsupport::HeadlessTest;

TEST_F(CallbackExceptionTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  for (const char* callback :
       {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy", "OnApplicationFocus"}) {
    SCOPED_TRACE(callback);
    testsupport::LogRecorder log;
    auto* before = engine::GameObject::Create("before")->AddComponent<Counter>();
    // Created inactive so that the callback's name is set before Awake and OnEnable run. Otherwise
    // those two cases would have nothing to match.
    auto* go = engine::GameObject::Create("faulty", nullptr, false);
    go->AddComponentWith<Thrower>([&](Thrower& t) { t.in = callback; });
    go->SetActive(true);
    auto* after = engine::GameObject::Create("after")->AddComponent<Counter>();
    RunFrames(2);
    engine::Application::SetFocus(false);
    engine::Application::SetFocus(true);
    engine::Destroy(go);
    RunFrames(1);
    // Two frames before the destroy and one after it make three. One counter was created before
    // the faulty object and one after it, so an exception that cut the frame short would show in
    // the later one.
    EXPECT_EQ(before->updates, 3);
    EXPECT_EQ(after->updates, 3);
    // At least one rather than exactly one, since Update, for example, runs in two frames and can
    // throw in both.
    ASSERT_GE(log.Count(engine::LogType::Exception), 1);
    EXPECT_TRUE(log.Contains(std::string("Thrower.") + callback + " on 'faulty'"));
    EXPECT_TRUE(log.Contains(std::string("boom in ") + callback));
    engine::Engine::Reset();
  }
}

TEST_F(CallbackExceptionTest, AComponentThatThrowsAgainIsDisabled) {
  testsupport::LogRecorder log;
  auto* go = engine::GameObject::Create("faulty", nullptr, false);
  auto* t = go->AddComponentWith<Thrower>([](Thrower& th) { th.in = "Update"; });
  go->SetActive(true);
  // The first throw is only logged and the second also disables the component. The remaining three
  // of the five frames therefore add neither an update nor an exception.
  RunFrames(5);
  EXPECT_EQ(t->updates, 2);
  EXPECT_FALSE(t->enabled());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
  EXPECT_TRUE(log.Contains("is disabled"));
}

}  // namespace
