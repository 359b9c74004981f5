/*
 * Loads and unloads scenes on a headless engine and checks which objects exist at each point. The
 * fixture registers two scenes whose builders each make one object, named after the scene and
 * carrying a Marker, so a Find by name or a count of Markers tells which scenes are present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "support/Headless.h"

namespace {
using engine::SceneManager;

class Marker : public engine::Component {};

class SceneTest : public testsupport::HeadlessTest {
 protected:
  // Scene names in load order, each with "+" if its object could be found when sceneLoaded was
  // raised, or "-" if not.
  std::vector<std::string> loaded;
  engine::Subscriptions subs;
  void SetUp() override {
    HeadlessTest::SetUp();
    SceneManager::ClearRegisteredScenes();
    for (std::string name : {"A", "B"})
      SceneManager::RegisterScene(name, [name] { engine::GameObject::Create("in " + name)->AddComponent<Marker>(); });
    subs.Add(SceneManager::sceneLoaded, [this](engine::Scene* s, engine::LoadSceneMode) {
      // Raised after activation: the new scene's objects exist already.
      loaded.push_back(s->name() + (engine::GameObject::Find("in " + s->name()) ? "+" : "-"));
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be gone before the fixture is.
    subs.Clear();
    SceneManager::ClearRegisteredScenes();
    HeadlessTest::TearDown();
  }
};

TEST_F(SceneTest, AsyncLoadHeldBackUntilActivationIsAllowed) {
  SceneManager::LoadSceneNow("A");
  auto op = SceneManager::LoadSceneAsync("B");
  ASSERT_TRUE(op);
  // Set before any frame runs, so the load cannot activate first. It then halts at 0.9 with the
  // old scene still in place.
  op->allowSceneActivation = false;
  RunFrames(5);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(engine::GameObject::Find("in A"), nullptr);
  op->allowSceneActivation = true;
  RunFrames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine::GameObject::Find("in A"), nullptr);
  EXPECT_NE(engine::GameObject::Find("in B"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");
  EXPECT_EQ(loaded, (std::vector<std::string>{"A+", "B+"}));
}

TEST_F(SceneTest, ObjectsMarkedToSurviveOutliveASingleLoad) {
  SceneManager::LoadSceneNow("A");
  auto* keeper = engine::GameObject::Create("keeper");
  engine::DontDestroyOnLoad(keeper);
  engine::Ref<engine::GameObject> a(engine::GameObject::Find("in A"));
  SceneManager::LoadSceneNow("B");
  EXPECT_FALSE(a);
  EXPECT_FALSE(keeper->IsDestroyed());
  // The keeper has no Marker, so the one found belongs to B.
  EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 1u);
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
  SceneManager::LoadSceneNow("A");
  auto op = SceneManager::LoadSceneAsync("B", engine::LoadSceneMode::Additive);
  RunFrames(2);
  ASSERT_TRUE(op->isDone);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // An additive load leaves the active scene as it was.
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "A");
  EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 2u);
  auto un = SceneManager::UnloadSceneAsync("B");
  RunFrames(1);
  EXPECT_TRUE(un->isDone);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(engine::GameObject::Find("in B"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nope"), nullptr);
  // The fixture registers only two scenes, so index 7 is out of range.
  EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
}

}  // namespace
