// What a component may do while objects are being destroyed, and what must never follow from it:
// no pointer into freed memory after the frame, no routine reading a freed owner, nothing surviving
// the teardown it was made in. ASan turns each fault here into a failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/routine/Routine.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

using engine::GameObject;

// Runs a hook from each callback of the teardown, and counts its own frames.
class Hooked : public engine::Component {
 public:
  std::function<void(Hooked*)> onDisable, onDestroy, onLateUpdate, onAwake;
  int value = 7;
  int updates = 0;
  void Awake() override {
    if (onAwake) onAwake(this);
  }
  void Update() override { ++updates; }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate(this);
  }
  void OnDisable() override {
    if (onDisable) onDisable(this);
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy(this);
  }
};

// Reads its owner every frame: after the owner is freed that read is a use-after-free.
engine::Routine ReadOwner(Hooked* owner, int* reads) {
  for (;;) {
    co_await engine::NextFrame();
    *reads += owner->value;
  }
}

class TeardownSafetyTest : public testsupport::HeadlessTest {
 protected:
  // Every live object's parent chain must be made of live, allocated objects; walking it is what
  // ASan checks.
  static void ExpectLiveParentChains() {
    for (auto* t : engine::FindObjectsOfType<engine::Transform>(true))
      for (auto* p = t->parent(); p; p = p->parent()) EXPECT_FALSE(p->gameObject()->IsDestroyed());
    EXPECT_EQ(GameObject::Find("no such object"), nullptr);  // walks every object's hierarchy
  }
};

struct LinkCase {
  const char* name;
  // Destroys `doomed` and, in the same frame, links something to it; returns the linked object
  // (or null when the link was a move of `bystander`).
  std::function<engine::Object*(GameObject* doomed, GameObject* bystander)> act;
  bool linkedIsDestroyed;  // the new child or component goes with the destroyed object
};

TEST_F(TeardownSafetyTest, ADestroyedObjectTakesNoLinksThatOutliveIt) {
  const std::vector<LinkCase> cases = {
      {"child created under it",
       [](GameObject* doomed, GameObject*) -> engine::Object* {
         engine::Destroy(doomed);
         return GameObject::Create("late child", doomed->transform());
       },
       true},
      {"object moved under it",
       [](GameObject* doomed, GameObject* bystander) -> engine::Object* {
         engine::Destroy(doomed);
         bystander->transform()->SetParent(doomed->transform());
         return nullptr;
       },
       false},
      {"component added to it",
       [](GameObject* doomed, GameObject*) -> engine::Object* {
         engine::Destroy(doomed);
         return doomed->AddComponent<Hooked>();
       },
       true},
      {"child created in its own OnDestroy",
       [](GameObject* doomed, GameObject*) -> engine::Object* {
         engine::Object* made = nullptr;
         doomed->AddComponent<Hooked>()->onDestroy = [&made](Hooked* self) {
           made = GameObject::Create("orphan", self->transform());
         };
         engine::Destroy(doomed);
         return made;
       },
       true},
      {"component added in its own OnDestroy",
       [](GameObject* doomed, GameObject*) -> engine::Object* {
         engine::Object* made = nullptr;
         doomed->AddComponent<Hooked>()->onDestroy = [&made](Hooked* self) {
           made = self->gameObject()->AddComponent<Hooked>();
         };
         engine::Destroy(doomed);
         return made;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogRecorder log;
    auto* doomed = GameObject::Create("doomed");
    auto* bystander = GameObject::Create("bystander");
    engine::Object* linked = c.act(doomed, bystander);
    engine::Ref<engine::Object> handle(linked);
    RunFrames(2);
    ExpectLiveParentChains();
    if (linked) EXPECT_EQ(static_cast<bool>(handle), !c.linkedIsDestroyed);
    else EXPECT_EQ(bystander->transform()->parent(), nullptr);
    EXPECT_FALSE(bystander->IsDestroyed());
    EXPECT_GE(log.Warnings() + log.Errors(), 1);  // the refused link is never silent
    engine::Engine::Reset();
  }
}

struct RoutineCase {
  const char* name;
  // Builds a victim whose teardown (started from a LateUpdate, after routines ran) starts a routine
  // reading a component of the victim.
  std::function<void(GameObject* victim, int* reads)> arm;
};

TEST_F(TeardownSafetyTest, NoRoutineStartedDuringADestroyOutlivesItsOwner) {
  const std::vector<RoutineCase> cases = {
      {"in OnDestroy",
       [](GameObject* victim, int* reads) {
         victim->AddComponent<Hooked>()->onDestroy = [reads](Hooked* self) {
           self->StartCoroutine(ReadOwner(self, reads));
         };
       }},
      {"on a component in a sibling's OnDisable",
       [](GameObject* victim, int* reads) {
         auto* first = victim->AddComponent<Hooked>();
         victim->AddComponent<Hooked>()->onDisable = [first, reads](Hooked*) {
           first->StartCoroutine(ReadOwner(first, reads));
         };
       }},
      {"on a component added during the teardown",
       [](GameObject* victim, int* reads) {
         victim->AddComponent<Hooked>()->onDestroy = [reads](Hooked* self) {
           self->gameObject()->AddComponentWith<Hooked>([reads](Hooked& h) {
             h.onAwake = [reads](Hooked* me) { me->StartCoroutine(ReadOwner(me, reads)); };
           });
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    auto* victim = GameObject::Create("victim");
    c.arm(victim, &reads);
    auto* killer = GameObject::Create("killer")->AddComponent<Hooked>();
    killer->onLateUpdate = [victim](Hooked* self) {
      engine::Destroy(victim);
      self->onLateUpdate = nullptr;
    };
    RunFrames(4);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(engine::Routines::Count(), 0u);
    engine::Engine::Reset();
  }
}

TEST_F(TeardownSafetyTest, ObjectsMadeWhileASceneIsTornDownGoWithIt) {
  engine::SceneManager::RegisterScene("Old", [] {
    GameObject::Create("old")->AddComponent<Hooked>()->onDestroy = [](Hooked*) {
      GameObject::Create("made in teardown")->AddComponent<Hooked>();
    };
  });
  engine::SceneManager::RegisterScene("New", [] { GameObject::Create("new"); });
  engine::SceneManager::LoadSceneNow("Old");
  engine::SceneManager::LoadSceneNow("New");
  EXPECT_EQ(GameObject::Find("made in teardown"), nullptr);
  RunFrames(2);
  for (auto* h : engine::FindObjectsOfType<Hooked>(true)) ADD_FAILURE() << h->GetName() << " survived the load";
  EXPECT_EQ(engine::Engine::LiveObjectCount(), 1u);  // "new"
  engine::SceneManager::ClearRegisteredScenes();
}

TEST_F(TeardownSafetyTest, ObjectsMadeDuringAResetDoNotSurviveIt) {
  GameObject::Create("a")->AddComponent<Hooked>()->onDestroy = [](Hooked*) {
    GameObject::Create("made in reset")->AddComponent<Hooked>()->onDestroy = [](Hooked*) {
      GameObject::Create("made in reset, again");
    };
  };
  engine::Engine::Reset();
  EXPECT_EQ(engine::Engine::LiveObjectCount(), 0u);
  EXPECT_EQ(engine::Engine::AllocatedObjectCount(), 0u);
}

#ifndef SHELFSORT_BASELINE
TEST_F(TeardownSafetyTest, UnloadedScenesAreFreedOnceEmpty) {
  // A scene's objects keep pointing at it while they live; after that nothing does, so it can go.
  engine::SceneManager::RegisterScene("Level", [] { GameObject::Create("level object"); });
  for (int i = 0; i < 50; ++i) {
    engine::SceneManager::LoadScene("Level");
    RunFrames(2);
  }
  EXPECT_EQ(engine::SceneManager::RetiredSceneCount_(), 0u);
  EXPECT_EQ(engine::Engine::LiveObjectCount(), 1u);
  engine::SceneManager::ClearRegisteredScenes();
}
#endif

}  // namespace
