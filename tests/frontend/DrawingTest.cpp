// The drawing's own promises: a frame made from kept pictures is the frame drawn whole, pixel for
// pixel, whatever moves; and a drawn frame touches the heap neither at rest nor while books move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>

#include "board/InputHandler.h"
#include "board/NodeAnimationManager.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/core/Scene.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "shell/PlayerPrefKeys.h"
#include "support/AllocationCounter.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {

class DrawingTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    frontend::WindowOptions o;
    o.offscreen = true;  // 720 x 1280
    ASSERT_TRUE(window.Open(o));
    content::RegisterGameScenes();
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
  // Level one past its tutorial, so that any waiting node can be taken.
  void StartLevelOne() {
    PlayerPrefKeys::SetIsTutorialFinished(true);
    engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
    RunFrames(2);
    Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
    RunFrames(30);
  }
  // The first holder's node carried over the board's shelves one after another, then dropped on
  // the shelf beside the tutorial's preset reds (the search moves books along a path), then rest.
  engine::ScriptedPointer CarryAndDrop() {
    engine::ScriptedPointer p;
    engine::Camera* cam = engine::Camera::main();
    auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
    auto* holder = engine::GameObject::Find("BookHolder1");
    if (!cam || !shelves || !holder) return p;
    auto at = [&](const char* name) {
      auto* t = shelves->transform()->Find(name);
      glm::vec3 w = t ? t->position() : glm::vec3(0.0f);
      w.y = 0;
      return cam->WorldToScreenPoint(w);
    };
    p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0.0f, 0.3f, 0.0f)));
    for (const char* name : {"Shelf3", "Shelf2", "Shelf4", "Shelf1"}) p.DragTo(at(name), 8).Wait(2);
    p.Release().Wait(100);
    return p;
  }
};

// Run with SDL's own drawing calls too (heapFree off: then nothing is drawn in part, and the
// whole frames over the kept first layer are taken instead).
class KeptPicturesTest : public DrawingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptPicturesTest, AFrameFromKeptPicturesIsTheFrameDrawnWhole) {
  StartLevelOne();
  frontend::SceneRenderer* scene = window.scene();
  ASSERT_NE(scene, nullptr);
  const bool heapFree = GetParam();
  scene->heapFree = heapFree;
  engine::ScriptedPointer p = CarryAndDrop();
  ASSERT_GT(p.PendingFrames(), 100u);
  frontend::Image kept, whole;
  int frames = 0, differing = 0, moving = 0;
  // Every frame is drawn with kept pictures; every other one is also drawn whole and compared (the
  // frame after a whole one has no screen to keep, so the frames in between let the next compared
  // frame start from the screen as it was left).
  auto frame = [&] {
    ++frames;
    ASSERT_TRUE(window.Capture(kept));
    if (frames % 2 == 1) return;
    scene->keepPictures = false;
    ASSERT_TRUE(window.Capture(whole));
    scene->keepPictures = true;
    if (kept.rgba != whole.rgba) {
      ++differing;
      ADD_FAILURE() << "frame " << frames << " differs from the frame drawn whole";
    }
  };
  frame();  // the first frame fills what is kept
  while (p.FeedNextFrame() && differing < 3) {
    engine::Engine::Tick(engine::Engine::kFixedStep);
    moving += !Main::Scripts::Sort::NodeAnimationManager::IsTotalAnimationEnded;
    frame();
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(moving, 0) << "no path played after the drop";
  // Every way of making a frame was taken: not drawn (nothing changed), the whole world kept (the
  // UI changed), only the parts that changed redrawn (books moving, the hover lighting another
  // shelf) or, with SDL's own calls, the first layer kept (books moving over a board at rest) and
  // drawn anew (the hover lighting another shelf).
  EXPECT_GT(scene->reuse.screen, 10);
  EXPECT_GT(scene->reuse.world, 10);
  if (heapFree) {
    EXPECT_GT(scene->reuse.part, 10);
  } else {
    EXPECT_EQ(scene->reuse.part, 0);
    EXPECT_GT(scene->reuse.firstLayer, 10);
    EXPECT_GT(scene->reuse.none, 2);
  }
}
INSTANTIATE_TEST_SUITE_P(DrawingCalls, KeptPicturesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HeapFree" : "SdlsOwn"; });

TEST_F(DrawingTest, ADrawnFrameAllocatesNothingAtRestAndLittleWhileBooksMove) {
  content::ui::RegisterShellScenes();
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);  // past the tutorial, whose hand keeps moving
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  content::ui::StartGame();
  RunFor(6.5f);  // splash, the board built, the first nodes in, every pop-in and the intro over
  window.Render();
  window.Render();
  // At malloc, the video and font libraries' calls included.
  {
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 60; ++i) window.Render();
    EXPECT_EQ(counter.Count(), 0u) << "allocations in 60 drawn frames at rest";
  }
  // Level one's carry, drop and path: only the drawing is counted (a new label's text is made
  // once, and kept), held to what our code asks of operator new (making a text's picture takes the
  // font library's heap).
  // Past its tutorial, so that the first holder's node is carried (the tutorial would answer a
  // press on it with a hint instead).
  engine::PlayerPrefs::SetInt("IsTutorialFinished", 1);
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(2);
  Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
  RunFrames(30);
  engine::ScriptedPointer p = CarryAndDrop();
  ASSERT_GT(p.PendingFrames(), 100u);
  std::size_t most = 0, total = 0;
  int frames = 0;
  while (p.FeedNextFrame()) {
    engine::Engine::Tick(engine::Engine::kFixedStep);
    testsupport::AllocationCounter counter;
    window.Render();
    most = std::max(most, counter.NewCount());
    total += counter.NewCount();
    ++frames;
  }
  EXPECT_LE(most, 50u) << "the most allocations in one drawn frame";
  EXPECT_LE(total, static_cast<std::size_t>(frames) / 4) << "allocations over " << frames << " drawn frames";
}

// Counted at malloc (SDL's and the font library's calls seen too): a drawn frame at rest calls it
// never, and neither does one while a carried node is dragged to and fro over the shelves (the
// hover lighting one shelf after another), once each place has been drawn the first time.
TEST_F(DrawingTest, ADrawnFrameCallsMallocNeitherAtRestNorWhileANodeIsDragged) {
  StartLevelOne();
  window.Render();
  window.Render();
  {
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 60; ++i) window.Render();
    EXPECT_EQ(counter.Count(), 0u) << "allocations in 60 drawn frames at rest";
  }
  engine::Camera* cam = engine::Camera::main();
  auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
  auto* holder = engine::GameObject::Find("BookHolder1");
  ASSERT_TRUE(cam && shelves && holder);
  auto at = [&](const char* name) {
    auto* t = shelves->transform()->Find(name);
    glm::vec3 w = t ? t->position() : glm::vec3(0.0f);
    w.y = 0;
    return cam->WorldToScreenPoint(w);
  };
  engine::ScriptedPointer p;
  p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0.0f, 0.3f, 0.0f)));
  for (int round = 0; round < 2; ++round)
    for (const char* name : {"Shelf3", "Shelf2", "Shelf4", "Shelf1"}) p.DragTo(at(name), 12);
  const std::size_t secondRound = p.PendingFrames() / 2;
  std::size_t counted = 0, calls = 0, most = 0;
  while (p.FeedNextFrame()) {
    engine::Engine::Tick(engine::Engine::kFixedStep);
    if (p.PendingFrames() >= secondRound) {
      window.Render();  // the first round: texts and canvases made once
      continue;
    }
    testsupport::AllocationCounter counter;
    window.Render();
    calls += counter.Count();
    most = std::max(most, counter.Count());
    ++counted;
  }
  EXPECT_GT(counted, 40u);
  EXPECT_GT(window.scene()->reuse.part, 40) << "the dragged frames were not drawn in part";
  EXPECT_EQ(calls, 0u) << "allocations in " << counted << " drawn frames of dragging (at most " << most << " in one)";
}

// Translucent faces and soft shadows (polygons of three to eight corners, small and large, some
// past the screen's edges) and outlined solid faces, at random: the ways that need no heap draw
// every pixel as SDL's own calls do.
TEST_F(DrawingTest, TheWaysThatNeedNoHeapDrawWhatSdlsOwnCallsDraw) {
  frontend::SceneRenderer* scene = window.scene();
  ASSERT_NE(scene, nullptr);
  auto* camGo = engine::GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<engine::Camera>()->backgroundColor = {0.3f, 0.25f, 0.2f, 1.0f};
  camGo->transform()->SetPosition({0, 6, -10});
  camGo->transform()->SetEulerAngles({30, 0, 0});
  scene->keepPictures = false;
  for (int seed = 1; seed <= 4; ++seed) {
    engine::Random::InitState(static_cast<std::uint32_t>(seed));
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < 120; ++i) {
      auto* go = engine::GameObject::Create("shape");
      made.push_back(go);
      go->transform()->SetPosition({engine::Random::Range(-9.0f, 9.0f), engine::Random::Range(-1.0f, 3.0f),
                                    engine::Random::Range(-4.0f, 8.0f)});
      go->transform()->SetEulerAngles({engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f),
                                       engine::Random::Range(0.0f, 360.0f)});
      const float alpha = engine::Random::Range(0, 3) == 0 ? 1.0f : engine::Random::Range(0.1f, 0.9f);
      auto material = engine::Material::Create("m", {engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f),
                                                     engine::Random::Range(0.0f, 1.0f), alpha});
      if (engine::Random::Range(0, 2) == 0) {
        auto* box = go->AddComponent<engine::BoxRenderer>();
        box->size = {engine::Random::Range(0.05f, 3.0f), engine::Random::Range(0.05f, 2.0f),
                     engine::Random::Range(0.05f, 3.0f)};
        box->sortingOrder = engine::Random::Range(0, 3);
        box->SetSharedMaterial(material);
      } else {
        auto* quad = go->AddComponent<engine::QuadRenderer>();
        quad->size = {engine::Random::Range(0.05f, 4.0f), engine::Random::Range(0.05f, 4.0f)};
        quad->sortingOrder = engine::Random::Range(0, 3);
        quad->SetSharedMaterial(material);
      }
    }
    RunFrames(1);
    frontend::Image own, sdls;
    scene->heapFree = true;
    ASSERT_TRUE(window.Capture(own));
    scene->heapFree = false;
    ASSERT_TRUE(window.Capture(sdls));
    scene->heapFree = true;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < own.rgba.size(); ++i) differing += own.rgba[i] != sdls.rgba[i];
    EXPECT_EQ(differing, 0u) << "pixels that differ, seed " << seed;
    for (auto* go : made) engine::Destroy(go);
    RunFrames(1);
  }
}

// Axis-aligned quads seen straight on: a fan whose two triangles SDL takes for one rectangle (a
// mirrored quad lists its corners so) is filled as SDL fills it, opaque or translucent, small or
// large; the others as triangles.
TEST_F(DrawingTest, QuadsSdlFillsAsRectanglesDrawAsSdlDrawsThem) {
  frontend::SceneRenderer* scene = window.scene();
  ASSERT_NE(scene, nullptr);
  auto* camGo = engine::GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->backgroundColor = {0.2f, 0.3f, 0.25f, 1.0f};
  cam->orthographic = true;
  camGo->transform()->SetPosition({0, 0, -10});
  scene->keepPictures = false;
  engine::Random::InitState(5);
  for (int i = 0; i < 40; ++i) {
    auto* go = engine::GameObject::Create("quad");
    go->transform()->SetPosition({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-4.0f, 4.0f), 0.0f});
    if (i % 2 == 0) go->transform()->SetLocalScale({-1.0f, 1.0f, 1.0f});
    auto* quad = go->AddComponent<engine::QuadRenderer>();
    quad->size = {engine::Random::Range(0.1f, 3.0f), engine::Random::Range(0.1f, 3.0f)};
    quad->sortingOrder = i;
    const float alpha = i % 4 < 2 ? 1.0f : engine::Random::Range(0.2f, 0.8f);
    quad->SetSharedMaterial(engine::Material::Create(
        "m", {engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f), alpha}));
  }
  RunFrames(1);
  frontend::Image own, sdls;
  ASSERT_TRUE(window.Capture(own));
  scene->heapFree = false;
  ASSERT_TRUE(window.Capture(sdls));
  scene->heapFree = true;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < own.rgba.size(); ++i) differing += own.rgba[i] != sdls.rgba[i];
  EXPECT_EQ(differing, 0u) << "pixels that differ";
}

}  // namespace
