#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/Headless.h"

namespace {
std::vector<std::string> g_order;

class Recorder : public engine::Component {
 public:
  void Start() override {
    g_order.push_back("Start");
    StartCoroutine(Loop());
  }
  void Update() override { g_order.push_back("Update"); }
  void LateUpdate() override { g_order.push_back("LateUpdate"); }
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
  void TearDown() override {
    for (int id : stages) engine::Engine::RemoveStage(id);
    engine::SceneManager::ClearRegisteredScenes();
    HeadlessTest::TearDown();
  }
};

TEST_F(FrameOrderTest, OneFrameRunsItsStagesInOrder) {
  using engine::FrameStage;
  for (auto [stage, name] : {std::pair{FrameStage::Tweens, "tweens"}, std::pair{FrameStage::Physics, "physics"},
                             std::pair{FrameStage::Network, "network"}, std::pair{FrameStage::Input, "input"}})
    stages.push_back(engine::Engine::AddStage(stage, [n = std::string(name)] { g_order.push_back(n); }));
  engine::SceneManager::RegisterScene("Next", [] { g_order.push_back("scene activated"); });
  engine::GameObject::Create("r")->AddComponent<Recorder>();
  RunFrames(1);  // Start, then the loop's first wait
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
  self = engine::Engine::AddStage(FrameStage::Network, [&self] {
    g_order.push_back("once");
    engine::Engine::RemoveStage(self);
  });
  stages.push_back(engine::Engine::AddStage(FrameStage::Network, [] { g_order.push_back("every frame"); }));
  RunFrames(2);
  EXPECT_EQ(g_order, (std::vector<std::string>{"once", "every frame", "every frame"}));
}

}  // namespace
