// The frame time split of the game in its window: the engine's logic (one Engine::Tick) and the
// front-end's drawing (one frame drawn and presented), on a busy board at 720x1280 with SDL's
// software renderer (the offscreen video driver renders in memory, as a machine without a GPU does).
// The board is the widest authored one with all fifteen shelves full of unsorted books (about a
// hundred books, every lock open), at rest; a second pair of figures has a node carried over a
// shelf, so that the neighbour hint and the hover are lit and the carried books cast their shadows.
//
// A third figure is the frame while the carried node is dragged to and fro across the middle row
// (the pointer moves every frame: the carried books, their shadows and the hover hint change), one
// logic tick and one drawn frame per iteration, with the split in its counters.
//
// Reported: microseconds per logic tick and per drawn frame; 60 frames per second leave 16.7 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/FreshGame.h"
#include "content/scenes/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "frontend/Window.h"

namespace {

struct BusyBoard {
  bench::FreshGame fresh;  // first: made before the rest, undone after it
  frontend::Window window;
  bool ok = false;
  glm::vec2 left{0.0f}, right{0.0f};  // screen points over the middle row's outer shelves
  // With `full`, every shelf is filled: the level is lost at once and its failure card (a
  // translucent full-screen shade under a card) covers the board.
  explicit BusyBoard(bool carry, bool full = false) {
    engine::Random::InitState(5);
    engine::PlayerPrefs::SetInt("CurrentLevel", 5);
    engine::PlayerPrefs::SetInt("IsTutorialFinished", 1);
    frontend::WindowOptions o;
    // 720 x 1280 in memory; SHELFSORT_BENCH_WINDOW=1 opens a real window instead (with the renderer
    // the game picks there, e.g. under xvfb-run).
    const char* inWindow = std::getenv("SHELFSORT_BENCH_WINDOW");
    o.offscreen = !(inWindow && *inWindow == '1');
    if (!window.Open(o)) return;
    auto layout = content::LoadBoardLayout("Wide");
    if (!layout) return;
    int colour = 0;
    for (auto& s : layout->shelves) {
      s.isLocked = false;
      s.itemData.clear();
      // One shelf stays free, so the level goes on (with every shelf full it is lost at once, and
      // the failure card covers the board).
      s.isWithNode = full || s.name != "Shelf8";
      if (!s.isWithNode) continue;
      for (int i = 0; i < s.capacity; ++i) s.itemData.push_back(1 + (colour++ % 6));  // no five alike
    }
    engine::SceneManager::RegisterScene("GameScene_Busy", [l = *layout] { content::BuildGameScene(l); });
    engine::SceneManager::LoadSceneNow("GameScene_Busy");
    engine::Engine::RunFor(4.0f);  // the preset nodes pinned, every pop-in over
    if (carry) {
      // Hold the first holder's node over the middle of the board.
      engine::Camera* cam = engine::Camera::main();
      auto* holder = engine::GameObject::Find("BookHolder1");
      auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
      auto* shelf = shelves ? shelves->transform()->Find("Shelf8") : nullptr;
      if (!cam || !holder || !shelf) return;
      auto* s7 = shelves->transform()->Find("Shelf7");
      auto* s9 = shelves->transform()->Find("Shelf9");
      if (!s7 || !s9) return;
      left = glm::vec2(cam->WorldToScreenPoint(s7->position() * glm::vec3(1, 0, 1)));
      right = glm::vec2(cam->WorldToScreenPoint(s9->position() * glm::vec3(1, 0, 1)));
      glm::vec3 to = shelf->position();
      to.y = 0;
      engine::ScriptedPointer p;
      p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0, 0.3f, 0)))
          .DragTo(cam->WorldToScreenPoint(to), 18)
          .Wait(2);
      p.Play();
    }
    ok = true;
  }
  ~BusyBoard() {
    window.Close();
    engine::Engine::Reset();
    engine::SceneManager::ClearRegisteredScenes();
  }
};

void Logic(benchmark::State& state, bool carry) {
  BusyBoard board(carry);
  if (!board.ok) {
    state.SkipWithError("the busy board could not be built");
    return;
  }
  for (auto _ : state) engine::Engine::Tick();
}

void Draw(benchmark::State& state, bool carry) {
  BusyBoard board(carry);
  if (!board.ok) {
    state.SkipWithError("the busy board could not be built");
    return;
  }
  for (auto _ : state) board.window.Render();
}

void BM_DraggedNodeFrame(benchmark::State& state) {
  BusyBoard board(true);
  if (!board.ok) {
    state.SkipWithError("the busy board could not be built");
    return;
  }
  double logic = 0, draw = 0;
  std::int64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    // Two seconds from one side to the other and back.
    const float t = 0.5f - 0.5f * std::cos(static_cast<float>(frames) * 3.14159265f / 120.0f);
    engine::Input::SetPointerPosition(board.left + (board.right - board.left) * t);
    const auto t0 = Clock::now();
    engine::Engine::Tick();
    const auto t1 = Clock::now();
    board.window.Render();
    const auto t2 = Clock::now();
    logic += std::chrono::duration<double>(t1 - t0).count();
    draw += std::chrono::duration<double>(t2 - t1).count();
    ++frames;
  }
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["logic_us"] = benchmark::Counter(logic * 1e6 / n);
  state.counters["draw_ms"] = benchmark::Counter(draw * 1e3 / n);
}

void BM_FailureCardDraw(benchmark::State& state) {
  BusyBoard board(false, true);
  if (!board.ok) {
    state.SkipWithError("the busy board could not be built");
    return;
  }
  for (auto _ : state) board.window.Render();
}

void BM_BusyBoardLogic(benchmark::State& state) { Logic(state, false); }
void BM_BusyBoardDraw(benchmark::State& state) { Draw(state, false); }
void BM_CarriedNodeLogic(benchmark::State& state) { Logic(state, true); }
void BM_CarriedNodeDraw(benchmark::State& state) { Draw(state, true); }
BENCHMARK(BM_BusyBoardLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyBoardDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarriedNodeLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarriedNodeDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DraggedNodeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FailureCardDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
