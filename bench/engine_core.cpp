// Costs of the engine's two most frequent small operations: resuming a waiting routine and raising
// an event with ten handlers.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/routine/Routine.h"

namespace {

class Host : public engine::Component {};

// Each resume adds exactly one step. The counter is held by reference and must outlive the
// routine, which never ends by itself.
engine::Routine Forever(long& steps) {
  for (;;) {
    ++steps;
    co_await engine::NextFrame();
  }
}


void BM_RoutineResumeInFrames(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  engine::Engine::Reset();
  auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
  long steps = 0;
  constexpr int kRoutines = 1000;
  for (int i = 0; i < kRoutines; ++i) host->StartCoroutine(Forever(steps));
  // Steps already taken while the routines were being started are left out of the figures.
  long before = steps;
  for (auto _ : state) engine::Engine::Tick();
  state.SetItemsProcessed(steps - before);
  // The inverted rate is seconds per resume: 1000 resumes in 20 microseconds give 2e-8, which the
  // console prints as 20n.
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(steps - before), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine::Engine::Reset();
}

void BM_EventRaiseTenHandlers(benchmark::State& state) {
  engine::Event<int> e;
  long sum = 0;
  // One Raise(1) adds 10 * 1 plus 0 to 9, that is 55, to the sum.
  for (int i = 0; i < 10; ++i) e.Add([&sum, i](int v) { sum += v + i; });
  for (auto _ : state) {
    e.Raise(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_RoutineResumeInFrames);
BENCHMARK(BM_EventRaiseTenHandlers);
BENCHMARK_MAIN();
