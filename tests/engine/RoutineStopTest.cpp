// Stopping a routine in every way a game can: from outside while it awaits another routine, and from
// inside its own wait test. Under ASan a frame written after it was freed, or a test freed while it
// runs, fails here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "support/Headless.h"

namespace {

using engine::Routine;

class Host : public engine::Component {};

class RoutineStopTest : public testsupport::HeadlessTest {
 public:
  Host* host = nullptr;
  void SetUp() override {
    HeadlessTest::SetUp();
    host = engine::GameObject::Create("host")->AddComponent<Host>();
  }
};

// Writes into the awaiting routine's frame every frame.
Routine Inner(int& outerLocal, int& innerSteps) {
  for (;;) {
    co_await engine::NextFrame();
    ++outerLocal;
    ++innerSteps;
  }
}

Routine Outer(int& innerSteps) {
  int local = 0;
  co_await Inner(local, innerSteps);
}

Routine Outermost(int& innerSteps) { co_await Outer(innerSteps); }

TEST_F(RoutineStopTest, StoppingARoutineStopsTheRoutinesItAwaits) {
  struct Case {
    const char* name;
    std::function<void(RoutineStopTest*, const engine::Coroutine&)> stop;
  };
  const std::vector<Case> cases = {
      {"by handle", [](RoutineStopTest* t, const engine::Coroutine& h) { t->host->StopCoroutine(h); }},
      {"all of the component", [](RoutineStopTest* t, const engine::Coroutine&) { t->host->StopAllCoroutines(); }},
      {"by deactivating", [](RoutineStopTest* t, const engine::Coroutine&) { t->host->gameObject()->SetActive(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->gameObject()->SetActive(true);
    int innerSteps = 0;
    auto handle = host->StartCoroutine(Outermost(innerSteps));
    RunFrames(2);
    ASSERT_EQ(innerSteps, 2);
    ASSERT_EQ(engine::Routines::Count(), 3u);
    c.stop(this, handle);
    RunFrames(3);
    EXPECT_EQ(innerSteps, 2);
    EXPECT_EQ(engine::Routines::Count(), 0u);
  }
}

// A wait test that ends its own routine, then reads its own state (freed by then, if the stop did
// not wait for the test to return).
struct StopsItsRoutine {
  std::function<void()> stop;
  bool keep = true;
  bool keepWaiting() {
    stop();
    return keep;
  }
};

Routine WaitsUntil(std::function<bool()> p) { co_await engine::WaitUntil(std::move(p)); }
Routine WaitsWhile(std::function<bool()> p) { co_await engine::WaitWhile(std::move(p)); }
Routine WaitsOn(std::function<void()> stop) {
  StopsItsRoutine wait{std::move(stop)};
  co_await wait;
}

TEST_F(RoutineStopTest, AWaitTestMayEndItsOwnRoutine) {
  struct Case {
    const char* name;
    // Starts a routine on `host` whose wait test ends it through `end`.
    std::function<engine::Coroutine(Host*, std::function<void()> end)> start;
  };
  const std::vector<Case> cases = {
      {"WaitUntil",
       [](Host* h, std::function<void()> end) {
         return h->StartCoroutine(WaitsUntil([end, done = false] {
           end();
           return done;
         }));
       }},
      {"WaitWhile",
       [](Host* h, std::function<void()> end) {
         return h->StartCoroutine(WaitsWhile([end, waiting = true] {
           end();
           return waiting;
         }));
       }},
      {"keepWaiting", [](Host* h, std::function<void()> end) { return h->StartCoroutine(WaitsOn(end)); }},
  };
  struct Ender {
    const char* name;
    std::function<void(Host*, engine::Coroutine*)> end;
  };
  const std::vector<Ender> enders = {
      {"stops its handle", [](Host* h, engine::Coroutine* self) { h->StopCoroutine(*self); }},
      {"destroys its owner", [](Host* h, engine::Coroutine*) { engine::Destroy(h->gameObject()); }},
  };
  for (const auto& c : cases)
    for (const auto& e : enders) {
      SCOPED_TRACE(std::string(c.name) + " " + e.name);
      auto* owner = engine::GameObject::Create("owner")->AddComponent<Host>();
      auto self = std::make_shared<engine::Coroutine>();
      *self = c.start(owner, [owner, self, end = e.end] { end(owner, self.get()); });
      RunFrames(3);
      EXPECT_FALSE(self->IsRunning());
      EXPECT_EQ(engine::Routines::Count(), 0u);
      *self = {};
    }
}

Routine Forever() {
  for (;;) co_await engine::NextFrame();
}

// Waits for `other` to end, then counts a step; never stops on its own after that.
Routine AfterIt(engine::Coroutine other, std::vector<std::string>& steps, std::string name) {
  co_await other;
  steps.push_back(name);
  co_await Forever();
}

// A tree's routines that wait on each other's: a destroy (or a deactivation) stops them all before
// any waiter runs on, so none of the tree runs another step inside it; a waiter outside the tree is
// resumed once, after. Before, stopping A's routine resumed B's waiter at once, inside Destroy.
TEST_F(RoutineStopTest, ADestroyedTreeRunsNoStepOfItsWaiters) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroy" : "deactivate");
    std::vector<std::string> steps;
    auto* root = engine::GameObject::Create("root");
    auto* a = root->AddComponent<Host>();
    auto* child = engine::GameObject::Create("child", root->transform());
    auto* b = child->AddComponent<Host>();
    auto* c = root->AddComponent<Host>();  // after A on the same object, waiting on B in the child
    auto* outside = engine::GameObject::Create("outside")->AddComponent<Host>();
    auto ra = a->StartCoroutine(Forever());
    auto rb = b->StartCoroutine(AfterIt(ra, steps, "b"));
    c->StartCoroutine(AfterIt(rb, steps, "c"));
    outside->StartCoroutine(AfterIt(ra, steps, "outside"));
    RunFrames(2);
    if (destroy) engine::Destroy(root);
    else root->SetActive(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"outside"}));
    RunFrames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"outside"}));
    EXPECT_EQ(engine::Routines::Count(), 2u);  // the outside one and the Forever it now awaits
    engine::Engine::Reset();
  }
}

}  // namespace
