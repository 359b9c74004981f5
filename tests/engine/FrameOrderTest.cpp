/*
 * Pins down the order of work within a frame: stages, component callbacks, coroutine steps and
 * scene activation. Each participant adds a word to one shared list, and the tests compare that
 * list after running frames. They usually run a first frame and clear the list, so that start-up
 * work stays out of the comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/Headless.h"

namespace {
// Global because stage functions and components both write to it. The tests clear it themselves.
std::vector<std::string> g_order;

class Recorder : public engine::Component {
 public:
  void Start() override {
    g_order.push_back("Start");
    StartCoroutine(Loop());
  }
  void Update() override { g_order.push_back("Update"); }
  void LateUpdate() override { g_order.push_back("LateUpdate"); }
  // Waits at two points of the frame in turn, so each full frame shows both where ordinary
  // routines resume and where end-of-frame ones do. It never returns.
  engine::Routine Loop() {
    for (;;) {
      co_await engine::NextFrame();
      g_order.push_back("routine");
      co_await engine::WaitForEndOfFrame();
      g_order.push_back("end of frame");
    }
  }
};

class FrameOrderTest : public testsupport::HeadlessTest {
 protected:
  std::vector<int> stages;
  // Stages belong to the engine and not to the test object, so those still registered are removed
  // by id here.
  void TearDown() override {
    for (int id : stages) engine::Engine::RemoveStage(id);
    engine::SceneManager::ClearRegisteredScenes();
    HeadlessTest::TearDown();
  }
};

TEST_F(FrameOrderTest, OneFrameRunsItsStagesInOrder) {
  using engine::FrameStage;
  // Registered in a different order from the one expected below, so the result can only come from
  // the stage kinds.
  for (auto [stage, name] : {std::pair{FrameStage::Tweens, "tweens"}, std::pair{FrameStage::Physics, "physics"},
                             std::pair{FrameStage::Network, "network"}, std::pair{FrameStage::Input, "input"}})
    stages.push_back(engine::Engine::AddStage(stage, [n = std::string(name)] { g_order.push_back(n); }));
  engine::SceneManager::RegisterScene("Next", [] { g_order.push_back("scene activated"); });
  engine::GameObject::Create("r")->AddComponent<Recorder>();
  RunFrames(1);  // Start, then the loop's first wait
  // Only requested here. The activation shows up as the last entry of the next frame.
  engine::SceneManager::LoadScene("Next", engine::LoadSceneMode::Additive);
  g_order.clear();
  RunFrames(1);
  EXPECT_EQ(g_order, (std::vector<std::string>{"physics", "input", "network", "Update", "routine", "tweens",
                                               "LateUpdate", "end of frame", "scene activated"}));
}

TEST_F(FrameOrderTest, AStageThatRemovesItselfLetsTheNextOfItsKindRun) {
  using engine::FrameStage;
  g_order.clear();
  int self = 0;
  // The id is known only after AddStage returns, so the function reads it through a reference when
  // it runs. It does not go into the stages list, since it removes itself.
  self = engine::Engine::AddStage(FrameStage::Network, [&self] {
    g_order.push_back("once");
    engine::Engine::RemoveStage(self);
  });
  stages.push_back(engine::Engine::AddStage(FrameStage::Network, [] { g_order.push_back("every frame"); }));
  RunFrames(2);
  // The first "every frame" directly after "once" is the point: a removal in the middle of the
  // pass must not skip the neighbour that follows.
  EXPECT_EQ(g_order, (std::vector<std::string>{"once", "every frame", "every frame"}));
}

// The frame calls Update and LateUpdate only on components whose class has its own; one that
// inherits them from a base of the game's, or hides them from view, must still get them, in
// creation order with the others.
class Named : public engine::Component {
 public:
  std::string label;
  void Update() override { g_order.push_back(label + " Update"); }
  void LateUpdate() override { g_order.push_back(label + " LateUpdate"); }
};
// Has no Update of its own, only the one from its base.
class Inherits : public Named {};
class Quiet : public engine::Component {};
// Its override is private, so code that looks for an accessible Update on the class would miss it.
class Hidden : public engine::Component {
  void Update() override { g_order.push_back("hidden Update"); }
};

TEST_F(FrameOrderTest, UpdatesReachEveryClassThatHasThemInCreationOrder) {
  auto* go = engine::GameObject::Create("r");
  go->AddComponentWith<Named>([](Named& n) { n.label = "named"; });
  go->AddComponent<Quiet>();
  go->AddComponent<Hidden>();
  go->AddComponentWith<Inherits>([](Inherits& n) { n.label = "inherits"; });
  RunFrames(1);
  g_order.clear();
  RunFrames(1);
  // All updates come before the first late update. Quiet adds nothing, and Hidden has no
  // LateUpdate to call.
  EXPECT_EQ(g_order, (std::vector<std::string>{"named Update", "hidden Update", "inherits Update", "named LateUpdate",
                                               "inherits LateUpdate"}));
  // A destroyed one is gone from the frame at once, and released at its end.
  engine::Destroy(go->GetComponent<Inherits>());
  g_order.clear();
  RunFrames(2);
  EXPECT_EQ(g_order, (std::vector<std::string>{"named Update", "hidden Update", "named LateUpdate", "named Update",
                                               "hidden Update", "named LateUpdate"}));
}

}  // namespace
