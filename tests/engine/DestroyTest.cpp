/*
 * Checks what destroying an object does at once and what waits for the end of the frame. Handles
 * and searches stop finding the object immediately and its callbacks run within the Destroy call,
 * while the memory and the parent's child list are settled when the frame ends. The probe
 * component writes its callbacks to a shared list, so their order can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneQuery.h"
#include "support/Headless.h"

namespace {
// Shared by all probes and emptied in SetUp, since it would otherwise carry calls from one test
// into the next.
std::vector<std::string> g_calls;

class Probe : public engine::Component {
 public:
  std::string id = "p";
  int value = 42;
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class DestroyTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(DestroyTest, HandlesReadEmptyAtOnceAndMemoryLastsToTheEndOfTheFrame) {
  auto* parent = engine::GameObject::Create("parent");
  auto* child = engine::GameObject::Create("child", parent->transform());
  Probe* raw = child->AddComponent<Probe>();
  engine::Ref<Probe> ref(raw);
  engine::Ref<engine::GameObject> childRef(child);
  ASSERT_TRUE(ref);

  // Only the parent is destroyed. The child and its component must go with it.
  engine::Destroy(parent);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("child"), nullptr);
  // Still allocated: a raw pointer held during the frame stays safe (ASan would flag it otherwise).
  EXPECT_EQ(raw->value, 42);
  // The two game objects, parent and child. Their components are not part of this count.
  EXPECT_EQ(engine::Engine::AllocatedObjectCount(), 2u);
  RunFrames(1);
  EXPECT_EQ(engine::Engine::AllocatedObjectCount(), 0u);
  EXPECT_FALSE(ref);  // the handle outlives the object safely
}

TEST_F(DestroyTest, DisableThenDestroyCallbacksForTheWholeTree) {
  auto* parent = engine::GameObject::Create("parent");
  parent->AddComponentWith<Probe>([](Probe& p) { p.id = "parent"; });
  engine::GameObject::Create("child", parent->transform())->AddComponentWith<Probe>([](Probe& p) { p.id = "child"; });
  engine::Destroy(parent);
  // The whole tree is disabled, parent first, before the first OnDestroy runs, so the order is not
  // object by object. No frame has run yet at this point.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy",
                                               "child.OnDestroy"}));
  engine::Destroy(parent);  // twice is harmless
  EXPECT_EQ(g_calls.size(), 4u);
}

TEST_F(DestroyTest, DestroyingOneComponentKeepsItsObject) {
  auto* go = engine::GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  engine::Destroy(p);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  RunFrames(1);
  EXPECT_EQ(go->Components_().size(), 1u);  // the transform
  EXPECT_FALSE(go->IsDestroyed());
}

TEST_F(DestroyTest, DelayedDestroyWaitsForGameTime) {
  auto* go = engine::GameObject::Create("a");
  engine::Ref<engine::GameObject> ref(go);
  engine::Destroy(go, 0.5f);
  // 0.45 s is short of the delay and 0.55 s past it. The margins keep the result from hanging on a
  // single frame.
  RunFor(0.45f);
  EXPECT_TRUE(ref);
  RunFor(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, DestroyedChildLeavesItsParentAtTheEndOfTheFrame) {
  auto* parent = engine::GameObject::Create("parent");
  auto* child = engine::GameObject::Create("child", parent->transform());
  engine::Destroy(child);
  // The lookup by name misses the child right away, but the child count is checked only after the
  // frame.
  EXPECT_EQ(parent->transform()->Find("child"), nullptr);
  RunFrames(1);
  EXPECT_EQ(parent->transform()->childCount(), 0);
}

}  // namespace
