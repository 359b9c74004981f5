// A component callback that throws: logged with the component and object named, the frame goes on,
// and a component that throws again is disabled.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/routine/Routine.h"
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

engine::Routine WaitsOn(std::function<bool()> test, int& steps) {
  co_await engine::WaitUntil(std::move(test));
  ++steps;
}

engine::Routine Ticks(int& steps) {
  for (;;) {
    co_await engine::NextFrame();
    ++steps;
  }
}

// A wait's test that throws ends its routine and is logged; before, the throw left the frame and the
// routine stayed "running" for ever, and the routines after it missed the frame.
TEST_F(CallbackExceptionTest, AThrowingWaitTestEndsItsRoutineOnly) {
  for (bool waitWhile : {false, true}) {
    SCOPED_TRACE(waitWhile ? "WaitWhile" : "WaitUntil");
    testsupport::LogRecorder log;
    auto* host = engine::GameObject::Create("waiter")->AddComponent<Counter>();
    int badSteps = 0, before = 0, after = 0, calls = 0;
    auto first = host->StartCoroutine(Ticks(before));
    auto test = [&calls]() -> bool {
      if (++calls == 3) throw std::runtime_error("test boom");
      return false;
    };
    engine::Coroutine bad;
    if (waitWhile) {
      bad = host->StartCoroutine([](std::function<bool()> t, int& steps) -> engine::Routine {
        co_await engine::WaitWhile([t] { return !t(); });
        ++steps;
      }(test, badSteps));
    } else {
      bad = host->StartCoroutine(WaitsOn(test, badSteps));
    }
    auto last = host->StartCoroutine(Ticks(after));
    const std::size_t running = engine::Routines::Count();
    RunFrames(5);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_EQ(badSteps, 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(engine::Routines::Count(), running - 1);
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 5);
    EXPECT_TRUE(first.IsRunning() && last.IsRunning());
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
    EXPECT_TRUE(log.Contains("test boom"));
    EXPECT_TRUE(log.Contains("'waiter'"));
    engine::Engine::Reset();
  }
}

// A log handler that throws (the telemetry's error report is one) is contained: every other handler
// still hears each line, the exception report that logged it goes on, and its first throw is logged
// once, never to itself. Before, it escaped from inside the engine's own exception report.
TEST_F(CallbackExceptionTest, AThrowingLogHandlerNeverLeavesTheLog) {
  int heardByThrower = 0;
  std::vector<std::string> toThrower;
  engine::EventToken thrower = engine::Application::logMessageReceived.Add(
      [&](const std::string& m, const engine::StackTrace&, engine::LogType) {
        ++heardByThrower;
        toThrower.push_back(m);
        throw std::runtime_error("handler boom");
      });
  testsupport::LogRecorder log;  // subscribed after the thrower
  auto* before = engine::GameObject::Create("before")->AddComponent<Counter>();
  auto* go = engine::GameObject::Create("faulty", nullptr, false);
  go->AddComponentWith<Thrower>([](Thrower& t) { t.in = "Update"; });
  go->SetActive(true);
  auto* after = engine::GameObject::Create("after")->AddComponent<Counter>();
  RunFrames(3);
  engine::Debug::LogError("a plain error");
  EXPECT_EQ(before->updates, 3);
  EXPECT_EQ(after->updates, 3);
  EXPECT_TRUE(log.Contains("boom in Update"));
  EXPECT_TRUE(log.Contains("is disabled"));
  EXPECT_TRUE(log.Contains("a plain error"));
  int reports = 0;
  for (const auto& l : log.lines) reports += l.text.find("A log message handler threw: handler boom") == 0 ? 1 : 0;
  EXPECT_EQ(reports, 1);
  // It stays subscribed, and is never told of its own throws.
  EXPECT_EQ(heardByThrower, 4);
  for (const auto& m : toThrower) EXPECT_EQ(m.find("A log message handler threw"), std::string::npos) << m;
  engine::Application::logMessageReceived.Remove(thrower);
}

// A scene builder that throws is logged; the load still completes with what it built, and the frame
// goes on. Before, the throw left LoadScene's frame.
TEST_F(CallbackExceptionTest, AThrowingSceneBuilderIsLoggedAndTheLoadCompletes) {
  testsupport::LogRecorder log;
  engine::SceneManager::RegisterScene("Broken", [] {
    engine::GameObject::Create("built first");
    throw std::runtime_error("builder boom");
  });
  int loaded = 0;
  engine::Subscriptions subs;
  subs.Add(engine::SceneManager::sceneLoaded, [&](engine::Scene*, engine::LoadSceneMode) { ++loaded; });
  auto* counter = engine::GameObject::Create("counter")->AddComponent<Counter>();
  engine::DontDestroyOnLoad(counter->gameObject());
  auto op = engine::SceneManager::LoadSceneAsync("Broken");
  RunFrames(3);
  ASSERT_TRUE(op);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(counter->updates, 3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Broken");
  EXPECT_TRUE(log.Contains("Scene 'Broken': its builder threw: builder boom"));
  engine::SceneManager::LoadSceneNow("Broken");
  EXPECT_EQ(loaded, 2);
  engine::SceneManager::ClearRegisteredScenes();
}

}  // namespace
