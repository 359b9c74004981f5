/*
 * Checks the order in which components receive their callbacks by having a probe component write
 * each call into one shared list. A test builds objects, changes their active or enabled state or
 * runs frames, and then compares the whole list, so an extra, missing or reordered call fails it.
 * The fixture empties the list before each test, and some tests empty it again after their setup
 * so that only the calls under study remain. The last test compares lookup results instead of
 * calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneQuery.h"
#include "support/Headless.h"

namespace {
// Global because the probes have no link to the fixture; it outlives each test and so has to be
// cleared between them.
std::vector<std::string> g_calls;

class Probe : public engine::Component {
 public:
  // Prefixes each record, so tests with several probes can tell them apart. It has to be set
  // through AddComponentWith to show up in Awake, which runs during the add.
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
    // Without this flag every later frame would add another probe.
    if (spawned) return;
    spawned = true;
    gameObject()->AddComponentWith<Probe>([](Probe& p) { p.id = "late"; });
  }
};

class LifecycleTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    // The base setup runs first, so anything recorded during it is dropped as well.
    HeadlessTest::SetUp();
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
  // Awake runs on the first activation only; the second adds just OnEnable. Start is absent
  // because no frame runs after the object becomes active.
  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenButKeepsTheirOwnFlag) {
  auto* parent = engine::GameObject::Create("parent");
  auto* child = engine::GameObject::Create("child", parent->transform());
  auto* p = child->AddComponent<Probe>();
  g_calls.clear();
  parent->SetActive(false);
  // The child's own flag stays true while its state in the hierarchy follows the parent, so
  // reactivating the parent is enough to bring it back.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(p->isActiveAndEnabled());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartWaitsForEnable) {
  auto* go = engine::GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  p->SetEnabled(false);
  // Drops the Awake, OnEnable and OnDisable recorded so far, leaving the list to show that the two
  // frames add nothing.
  g_calls.clear();
  RunFrames(2);
  EXPECT_TRUE(g_calls.empty());
  p->SetEnabled(true);
  RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsInTheNextFrame) {
  auto* go = engine::GameObject::Create("a");
  go->AddComponent<Spawner>();
  RunFrames(2);  // frame 1: spawner starts, spawns; frame 2: late probe starts
  RunFrames(1);
  // Frame 1 gives Awake and OnEnable, frame 2 Start, Update and LateUpdate, and frame 3 only the
  // last two again.
  std::vector<std::string> expected{"late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate",
                                    "late.Update", "late.LateUpdate"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
  // The lambda captures the loop variable by reference, which works because it is called before
  // AddComponentWith returns.
  for (const char* id : {"one", "two", "three"})
    engine::GameObject::Create(id)->AddComponentWith<Probe>([&](Probe& p) { p.id = id; });
  // The first frame also records each Start, so it is run and cleared before the frame that is
  // compared.
  RunFrames(1);
  g_calls.clear();
  RunFrames(1);
  // Every Update comes before the first LateUpdate, so the calls are grouped by phase and not by
  // object.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"one.Update", "two.Update", "three.Update", "one.LateUpdate",
                                               "two.LateUpdate", "three.LateUpdate"}));
}

TEST_F(LifecycleTest, FocusReachesActiveComponentsOnChangeOnly) {
  engine::GameObject::Create("a")->AddComponent<Probe>();
  engine::GameObject::Create("b", nullptr, false)->AddComponentWith<Probe>([](Probe& p) { p.id = "off"; });
  g_calls.clear();
  engine::Application::SetFocus(false);
  // Repeats the current state and must add no second Unfocus.
  engine::Application::SetFocus(false);
  engine::Application::SetFocus(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Unfocus", "p.Focus"}));
}

TEST_F(LifecycleTest, LookupsFindActiveObjectsOnly) {
  auto* root = engine::GameObject::Create("root");
  auto* hidden = engine::GameObject::Create("hidden", root->transform(), false);
  auto* inner = hidden->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  // Passing true includes inactive objects, here the probe under the hidden child.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), inner);
  EXPECT_EQ(engine::FindObjectOfType<Probe>(), nullptr);
  auto* shown = engine::GameObject::Create("shown", root->transform())->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(engine::FindObjectOfType<Probe>(), shown);
  // The search begins at the component's own object, so it finds that object's transform and not
  // the root's.
  EXPECT_EQ(shown->GetComponentInParent<engine::Transform>(), shown->transform());
  EXPECT_EQ(engine::GameObject::Find("shown"), shown->gameObject());
  EXPECT_EQ(engine::GameObject::Find("hidden"), nullptr);
}

}  // namespace
