// Costs of lending and giving back a pooled component (the score sprites' round trip), and of the
// pointer-over-UI question the board input asks every frame on a screen with many graphics.
#include <benchmark/benchmark.h>

#include "common/GenericObjectPool.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace {

using Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool;

// Empty on purpose: with no data or work of its own, it leaves the pool's own handling to be
// timed.
class Sprite : public engine::Component {};

// The library may call this function several times while it settles the iteration count, so the
// setup starts from a reset engine and the end undoes both the scene and the prefab's
// registration.
void BM_PooledComponentRoundTrip(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  engine::Engine::Reset();
  engine::Prefabs::Register("BenchSprite", [](engine::Transform* parent) {
    auto* go = engine::GameObject::Create("Sprite", parent);
    go->AddComponent<Sprite>();
    return go;
  });
  auto* layer = engine::GameObject::Create("Layer")->transform();
  auto* pool = engine::GameObject::Create("Pools")->AddComponentWith<GenericObjectPool>([](GenericObjectPool& p) {
    p.scriptPools = {{"RedSprite", engine::PrefabComponent<engine::Component>::Of<Sprite>("BenchSprite"), 10, 10, true}};
  });
  for (auto _ : state) {
    // Each pass gives back the sprite it took, so at most one is out at a time, however many
    // iterations run.
    Sprite* s = pool->Spawn<Sprite>("RedSprite", glm::vec3(100, 200, 0), layer);
    pool->ReleasePooledObject("RedSprite", s);
    benchmark::DoNotOptimize(s);
  }
  engine::Engine::Reset();
  engine::Prefabs::Unregister("BenchSprite");
}
BENCHMARK(BM_PooledComponentRoundTrip);

void BM_PointerOverUi(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  engine::Engine::Reset();
  auto* canvasGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Canvas");
  canvasGo->AddComponent<engine::ui::Canvas>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>("G", canvasGo->transform());
    // The cast holds because CreateWith made this object with a RectTransform as its transform.
    auto* rt = static_cast<engine::ui::RectTransform*>(go->transform());
    rt->SetSizeDelta({40, 40});
    // Ten to a row, 50 apart, so the 40-wide graphics leave gaps of 10. The row uses integer
    // division: i = 37 is column 7, row 3, placed at (100, -100).
    rt->SetAnchoredPosition({static_cast<float>(i % 10) * 50 - 250, static_cast<float>(i / 10) * 50 - 250});
    go->AddComponent<engine::ui::Image>();
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::ui::EventSystem::IsPointerOverUI());
  engine::Engine::Reset();
}
// Two sizes, 2 rows and 20 rows, show how the cost grows with the number of graphics.
BENCHMARK(BM_PointerOverUi)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
