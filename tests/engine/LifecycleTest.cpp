/*
 * Pins down the order in which the engine calls a component's callbacks, and which objects receive
 * them or are found by lookups. Each Probe appends its id and the callback's name to one shared
 * list, g_calls, and the tests compare that list with the sequence they expect. Creating,
 * activating or enabling an object logs its calls at once, while Start and the updates need
 * RunFrames. Many tests clear the list after their set-up, so that only the step under test is
 * compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneQuery.h"
#include "support/Headless.h"

namespace {
std::vector<std::string> g_calls;

class Probe : public engine::Component {
 public:
  // Read at the moment of each call, so it has to be set through AddComponentWith for Awake to be
  // logged under the right name.
  std::string id = "p";
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
  void OnApplicationFocus(bool f) override { g_calls.push_back(id + (f ? ".Focus" : ".Unfocus")); }
};

// Adds a new probe the first time it updates.
class Spawner : public engine::Component {
 public:
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    // Keeps later frames from adding another probe, so the log holds the calls of a single one.
    spawned = true;
    gameObject()->AddComponentWith<Probe>([](Probe& p) { p.id = "late"; });
  }
};

class LifecycleTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The list is global and outlives a test, so it is emptied last, after anything the base
    // set-up may have caused to be logged.
    g_calls.clear();
  }
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartNextFrameBeforeFirstUpdate) {
  auto* go = engine::GameObject::Create("a");
  go->AddComponent<Probe>();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, AuthoredFieldsAreSetBeforeAwake) {
  auto* go = engine::GameObject::Create("a");
  go->AddComponentWith<Probe>([](Probe& p) { p.id = "x"; });
  EXPECT_EQ(g_calls.front(), "x.Awake");
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
  auto* go = engine::GameObject::Create("a", nullptr, false);
  go->AddComponent<Probe>();
  RunFrames(2);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  // Awake comes once, with the first activation; the second brings only OnEnable. Start is absent
  // because no frame has run since the object became active.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenButKeepsTheirOwnFlag) {
  auto* parent = engine::GameObject::Create("parent");
  auto* child = engine::GameObject::Create("child", parent->transform());
  auto* p = child->AddComponent<Probe>();
  g_calls.clear();
  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(p->isActiveAndEnabled());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartWaitsForEnable) {
  auto* go = engine::GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  // Disabled before any frame has run, the probe has had Awake and OnEnable but is still owed its
  // Start.
  p->SetEnabled(false);
  g_calls.clear();
  RunFrames(2);
  EXPECT_TRUE(g_calls.empty());
  p->SetEnabled(true);
  RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

// Pooled objects wait inactive, unstarted, for many frames: each still starts in the frame after it is
// first enabled, before its first Update, and the waiting ones keep their order among themselves.
TEST_F(LifecycleTest, ComponentsLeftWaitingInactiveStartTheFrameAfterTheirEnable) {
  std::vector<engine::GameObject*> pooled;
  for (const char* id : {"a", "b", "c"}) {
    auto* go = engine::GameObject::Create(id);
    go->AddComponentWith<Probe>([&](Probe& p) { p.id = id; });
    // Awake and OnEnable have already run by now, so the later activation logs OnEnable alone,
    // followed by the Start still owed.
    go->SetActive(false);  // before its first frame, as a pool keeps what it makes
    pooled.push_back(go);
  }
  RunFrames(30);
  g_calls.clear();
  pooled[2]->SetActive(true);
  pooled[0]->SetActive(true);
  engine::GameObject::Create("new")->AddComponentWith<Probe>([](Probe& p) { p.id = "n"; });
  RunFrames(1);
  // OnEnable follows the order of activation, c before a, because it runs inside SetActive. Start,
  // Update and LateUpdate follow the order of creation instead, a before c, with the new object
  // last. Object b stays inactive and logs nothing.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnEnable", "a.OnEnable", "n.Awake", "n.OnEnable", "a.Start",
                                               "c.Start", "n.Start", "a.Update", "c.Update", "n.Update",
                                               "a.LateUpdate", "c.LateUpdate", "n.LateUpdate"}));
  g_calls.clear();
  RunFrames(5);
  pooled[1]->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "b.Start"), 1);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Start"), 0);
  // The frame's Starts come before its first Update, so b.Start is followed by the Update of a,
  // the oldest active probe, and not by b's own.
  EXPECT_EQ(g_calls[std::find(g_calls.begin(), g_calls.end(), "b.Start") - g_calls.begin() + 1], "a.Update");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsInTheNextFrame) {
  auto* go = engine::GameObject::Create("a");
  go->AddComponent<Spawner>();
  RunFrames(2);  // frame 1: spawner starts, spawns; frame 2: late probe starts
  RunFrames(1);
  // Frame 1 gives only Awake and OnEnable, at once inside the spawner's Update; the probe misses
  // even that frame's LateUpdate. Frame 2 gives Start, Update and LateUpdate, and frame 3 the last
  // two entries. The spawner itself logs nothing.
  std::vector<std::string> expected{"late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate",
                                    "late.Update", "late.LateUpdate"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
  for (const char* id : {"one", "two", "three"})
    engine::GameObject::Create(id)->AddComponentWith<Probe>([&](Probe& p) { p.id = id; });
  // Uses up the Starts, so that the next frame holds updates alone.
  RunFrames(1);
  g_calls.clear();
  RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"one.Update", "two.Update", "three.Update", "one.LateUpdate",
                                               "two.LateUpdate", "three.LateUpdate"}));
}

TEST_F(LifecycleTest, FocusReachesActiveComponentsOnChangeOnly) {
  engine::GameObject::Create("a")->AddComponent<Probe>();
  engine::GameObject::Create("b", nullptr, false)->AddComponentWith<Probe>([](Probe& p) { p.id = "off"; });
  g_calls.clear();
  engine::Application::SetFocus(false);
  // Focus is already lost here, so this second call must log nothing. The inactive probe "off"
  // would show up in the list if it were told of either change.
  engine::Application::SetFocus(false);
  engine::Application::SetFocus(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Unfocus", "p.Focus"}));
}

TEST_F(LifecycleTest, LookupsFindActiveObjectsOnly) {
  auto* root = engine::GameObject::Create("root");
  auto* hidden = engine::GameObject::Create("hidden", root->transform(), false);
  auto* inner = hidden->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), inner);
  EXPECT_EQ(engine::FindObjectOfType<Probe>(), nullptr);
  auto* shown = engine::GameObject::Create("shown", root->transform())->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(engine::FindObjectOfType<Probe>(), shown);
  // The search upwards begins at the object itself: it returns the transform of shown, not that of
  // its parent root.
  EXPECT_EQ(shown->GetComponentInParent<engine::Transform>(), shown->transform());
  EXPECT_EQ(engine::GameObject::Find("shown"), shown->gameObject());
  EXPECT_EQ(engine::GameObject::Find("hidden"), nullptr);
  // The walk in place visits what the list holds, in its order, and makes no list.
  for (bool includeInactive : {false, true}) {
    std::vector<Probe*> walked;
    root->ForEachComponentInChildren<Probe>([&](Probe* p) { walked.push_back(p); }, includeInactive);
    EXPECT_EQ(walked, root->GetComponentsInChildren<Probe>(includeInactive)) << includeInactive;
  }
  int visits = 0;
  hidden->ForEachComponentInChildren<Probe>([&](Probe*) { ++visits; });
  EXPECT_EQ(visits, 0);  // inactive itself: nothing, as GetComponentsInChildren
}

}  // namespace
