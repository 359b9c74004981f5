// The cost of one frame of running tweens, and of physics queries and the trigger step against a
// board-sized set of colliders.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

namespace {

using namespace engine;

// Runs at both ends of a benchmark: the fixed seed makes the random inputs repeat, and the reset
// keeps one benchmark's objects out of the next one's timing.
void Fresh() {
  Debug::echoToStderr = false;
  Engine::Reset();
  Random::InitState(12345);
}

// Endless tweens so that every frame measured has all of them running.
void MakeTweens(int count, bool mixed) {
  for (int i = 0; i < count; ++i) {
    Transform* t = GameObject::Create("item")->transform();
    if (!mixed) {
      LocalMoveTo(t, {1, 2, 3}, 0.4f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo).SetLink(t->gameObject());
      continue;
    }
    // An even mix of five kinds: 1000 tweens make 200 of each.
    switch (i % 5) {
      case 0: LocalMoveTo(t, {1, 2, 3}, 0.4f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo); break;
      case 1: LocalJumpTo(t, {0, 0, 2}, 4.0f, 1, 0.25f).SetEase(Ease::InOutSine).SetLoops(-1); break;
      case 2: PunchScale(t, glm::vec3(0.4f), 0.2f, 2, 0.5f).SetLoops(-1); break;
      case 3: ShakeRotation(t, 0.25f, 10.0f, 3, 90.0f, true).SetLoops(-1); break;
      case 4: LocalRotateTo(t, {0, 0, 360}, 0.7f, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental); break;
    }
  }
}

void BM_TweenFrame(benchmark::State& state) {
  Fresh();
  MakeTweens(static_cast<int>(state.range(0)), state.range(1) != 0);
  // One untimed frame, so that first-frame work stays out of the measurement.
  Engine::Tick();
  for (auto _ : state) Engine::Tick();
  // Must be read before Fresh resets the engine. It shows whether the requested number of tweens
  // was really running.
  state.counters["tweens"] = static_cast<double>(Tweens::TotalActiveTweens());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Fresh();
}
BENCHMARK(BM_TweenFrame)->Args({1000, 0})->Args({1000, 1})->ArgNames({"tweens", "mixed"});

// The baseline of a tick with no objects made, to set against BM_TweenFrame.
void BM_EmptyFrame(benchmark::State& state) {
  Fresh();
  for (auto _ : state) Engine::Tick();
}
BENCHMARK(BM_EmptyFrame);

// A board: a grid of boxes on bodies (some turned), with spheres among them.
std::vector<Collider*> MakeColliders(int count) {
  std::vector<Collider*> out;
  for (int i = 0; i < count; ++i) {
    auto* go = GameObject::Create("collider");
    go->AddComponent<Rigidbody>();
    // Ten to a row, two units apart: item 37 lands at x = 7 * 2 - 9 = 5 and z = 3 * 2 - 9 = -3. A
    // count of 100 fills -9 to 9 both ways.
    float x = static_cast<float>(i % 10) * 2.0f - 9.0f, z = static_cast<float>(i / 10) * 2.0f - 9.0f;
    go->transform()->SetPosition({x, 0, z});
    // Spreads the angles without random draws: item 3 turns by 111 % 90 = 21 degrees.
    go->transform()->SetEulerAngles({0, static_cast<float>((i * 37) % 90), 0});
    // Every fourth collider is a sphere, 25 among 100.
    if (i % 4 == 3) {
      out.push_back(go->AddComponent<SphereCollider>());
    } else {
      auto* box = go->AddComponent<BoxCollider>();
      box->size = {1.2f, 0.5f, 1.2f};
      out.push_back(box);
    }
  }
  return out;
}

void BM_SphereCast(benchmark::State& state) {
  Fresh();
  MakeColliders(static_cast<int>(state.range(0)));
  std::vector<glm::vec3> origins;
  // Origins are drawn before the timed loop, so the cost of random numbers is not measured. From
  // height 3, a cast of length 10 passes well through the board at height 0.
  for (int i = 0; i < 64; ++i) origins.push_back({Random::Range(-10.0f, 10.0f), 3.0f, Random::Range(-10.0f, 10.0f)});
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto hit = Physics::SphereCast(origins[i++ % origins.size()], 0.3f, {0, -1, 0}, 10.0f);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  // The share of casts that hit, which matters when comparing times, as hits and misses may cost
  // differently.
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  Fresh();
}
BENCHMARK(BM_SphereCast)->Arg(100);

void BM_Raycast(benchmark::State& state) {
  Fresh();
  MakeColliders(static_cast<int>(state.range(0)));
  std::vector<Ray> rays;
  // All rays leave one point above and in front of the board and aim at random points on its
  // plane, within 10 units of the centre.
  for (int i = 0; i < 64; ++i)
    rays.emplace_back(glm::vec3(0, 12, -12), glm::vec3(Random::Range(-10.0f, 10.0f), 0, Random::Range(-10.0f, 10.0f)) -
                                                 glm::vec3(0, 12, -12));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(rays[i++ % rays.size()]));
  Fresh();
}
BENCHMARK(BM_Raycast)->Arg(100);

// The physics stage with a handful of neighbour triggers open among 100 colliders.
void BM_TriggerStep(benchmark::State& state) {
  Fresh();
  auto colliders = MakeColliders(100);
  // Stepping by 11 moves one column and one row at a time, so the triggers hang on the grid's
  // diagonal, from collider 0 to 77. A trigger reaches 1.5 from its centre, and an unturned box
  // two units away begins at 2 - 0.6 = 1.4, so neighbours can overlap it.
  for (int i = 0; i < 8; ++i) {
    auto* go = GameObject::Create("trigger", colliders[static_cast<std::size_t>(i) * 11]->transform());
    go->AddComponentWith<BoxCollider>([](BoxCollider& b) {
      b.isTrigger = true;
      b.size = {3.0f, 1.0f, 3.0f};
    });
  }
  Engine::Tick();
  // Times the physics step alone, without the rest of a frame; the full tick before it stays
  // untimed.
  for (auto _ : state) Physics::Step_();
  Fresh();
}
BENCHMARK(BM_TriggerStep);

}  // namespace

BENCHMARK_MAIN();
