// Drawing a real level offscreen (720x1280, SDL's software renderer in memory, the whole in-game
// UI): the time of one drawn frame, the heap allocations it makes and the process's memory.
//
// - LevelDrawAtRest: level 2 after its intro, nothing moving; one iteration draws one frame.
// - LevelDrawInPlay: the bot plays level 2 through the game's own screens (drags, paths, clears,
//   the result screen), and every frame it runs is drawn; the figures are per drawn frame.
//
// Counters: draw_ms (per drawn frame), allocs (malloc calls per drawn frame, SDL's included, counted by
// the tests' counting allocator), rss_MiB (resident memory after the run), peak_MiB (its high mark) and
// draw_MiB (what the resident memory grew by from just before the first drawn frame). The harness
// runs each benchmark a few times in one process, so the whole-process figures of later runs carry
// what earlier runs left; the first run's are those of a fresh process. In play, the shares of the
// drawn frames by how they were made: not_drawn (nothing changed), ui_only (the world's picture
// kept), in_part (redrawn only where the drawing changed), over_layer (whole, over the kept first
// layer) and anew, and the milliseconds each of those ways takes (not_drawn_ms, ui_only_ms,
// in_part_ms, whole_ms: over the layer or anew).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

#include "bench/FreshGame.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "support/AllocationCounter.h"

namespace {

// A line of /proc/self/status in MiB (VmRSS, VmHWM), 0 when unreadable.
double StatusMiB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') kib = std::atof(line + n + 1);
  std::fclose(f);
  return kib / 1024.0;
}

struct Level {
  bench::FreshGame fresh;  // first: made before the rest, undone after it
  frontend::Window window;
  bool ok = false;
  Level() {
    frontend::WindowOptions o;
    o.offscreen = true;  // 720 x 1280
    if (!window.Open(o)) return;
    bench::FreshGame::StartAtLevel(2);
    ok = true;
  }
  ~Level() {
    window.Close();
    engine::Engine::Reset();
    engine::SceneManager::ClearRegisteredScenes();
  }
};

// Drawn frames measured one by one: time and heap allocations of the draw alone, and the time by
// the way each frame was made (see SceneRenderer::Reuse).
struct DrawMeter {
  std::size_t allocations = 0;
  double seconds = 0;
  std::int64_t frames = 0;
  enum Way { kNotDrawn, kUiOnly, kInPart, kWhole, kWays };
  double waySeconds[kWays] = {};
  void Draw(frontend::Window& window) {
    const frontend::SceneRenderer* scene = window.scene();
    const frontend::SceneRenderer::Reuse before = scene ? scene->reuse : frontend::SceneRenderer::Reuse{};
    testsupport::AllocationCounter counter;
    const auto t0 = std::chrono::steady_clock::now();
    window.Render();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds += s;
    allocations += counter.Count();
    ++frames;
    if (!scene) return;
    const auto& r = scene->reuse;
    const Way way = r.screen != before.screen ? kNotDrawn
                    : r.world != before.world ? kUiOnly
                    : r.part != before.part   ? kInPart
                                              : kWhole;
    waySeconds[way] += s;
  }
  void Report(benchmark::State& state, double rssBefore) const {
    const double f = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["draw_ms"] = benchmark::Counter(seconds * 1000.0 / f);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / f);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    state.counters["rss_MiB"] = benchmark::Counter(StatusMiB("VmRSS"));
    state.counters["peak_MiB"] = benchmark::Counter(StatusMiB("VmHWM"));
    state.counters["draw_MiB"] = benchmark::Counter(StatusMiB("VmRSS") - rssBefore);
  }
};

void BM_LevelDrawAtRest(benchmark::State& state) {
  Level level;
  if (!level.ok) {
    state.SkipWithError("the level could not be opened");
    return;
  }
  const double rssBefore = StatusMiB("VmRSS");
  level.window.Render();  // the first frame fills the caches
  DrawMeter meter;
  for (auto _ : state) meter.Draw(level.window);
  meter.Report(state, rssBefore);
}
BENCHMARK(BM_LevelDrawAtRest)->Unit(benchmark::kMicrosecond);

void BM_LevelDrawInPlay(benchmark::State& state) {
  Level level;
  if (!level.ok) {
    state.SkipWithError("the level could not be opened");
    return;
  }
  DrawMeter meter;
  const double rssBefore = StatusMiB("VmRSS");
  for (auto _ : state) {
    content::AutoPlayOptions options;
    options.throughGame = true;
    options.levels = 1;
    options.onFrame = [&] { meter.Draw(level.window); };
    std::ostringstream quiet;
    content::AutoPlay(options, quiet);
  }
  meter.Report(state, rssBefore);
  // How the drawn frames were made (see SceneRenderer::Reuse), as shares of all.
  if (const frontend::SceneRenderer* scene = level.window.scene()) {
    const auto& r = scene->reuse;
    const double all = std::max(1, r.screen + r.world + r.part + r.firstLayer + r.none);
    state.counters["not_drawn"] = benchmark::Counter(r.screen / all);
    state.counters["ui_only"] = benchmark::Counter(r.world / all);
    state.counters["in_part"] = benchmark::Counter(r.part / all);
    state.counters["over_layer"] = benchmark::Counter(r.firstLayer / all);
    state.counters["anew"] = benchmark::Counter(r.none / all);
    // The milliseconds each way of making a frame takes, on average.
    auto perFrame = [&](DrawMeter::Way way, int count) {
      return benchmark::Counter(count > 0 ? meter.waySeconds[way] * 1000.0 / count : 0.0);
    };
    state.counters["not_drawn_ms"] = perFrame(DrawMeter::kNotDrawn, r.screen);
    state.counters["ui_only_ms"] = perFrame(DrawMeter::kUiOnly, r.world);
    state.counters["in_part_ms"] = perFrame(DrawMeter::kInPart, r.part);
    state.counters["whole_ms"] = perFrame(DrawMeter::kWhole, r.firstLayer + r.none);
  }
}
BENCHMARK(BM_LevelDrawInPlay)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
