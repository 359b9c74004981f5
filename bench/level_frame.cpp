// One frame of a real level with its whole UI, as the game runs it headless: the splash hands
// over to level 2, the board fills, and the bot's drags play a path now and then. Two figures:
// a frame at rest (nothing moving, nobody touching) and a frame of play (averaged over a stretch of
// frames that holds placements, paths and clears). Unlike board_frame this includes the in-game
// UI, the canvases, the pointer's UI pass and the level's own components.
//
// Reported: the time of one Engine::Tick, and frames per second (items_per_second). BM_PathPlay
// counts heap allocations instead: level 2 played by the scripted finger of tests/support/PathPlay.h,
// per frame of a path playing and per placement (the frame the node is let go), after a few
// placements that fill the kept storage; the supply's refill frames are reported apart, and among
// them those built wholly from the pools (nodes, slots and books that left the board come back).
#include <benchmark/benchmark.h>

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
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "support/PathPlay.h"

namespace {

struct Level {
  bench::FreshGame fresh;  // first: made before the rest, undone after it
  Level() {
    bench::FreshGame::StartAtLevel(2);
  }
};

void BM_RestingLevelFrame(benchmark::State& state) {
  Level level;
  for (auto _ : state) engine::Engine::Tick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestingLevelFrame)->Unit(benchmark::kMicrosecond);

// Whole levels played by the bot through the game's own screens; the time per frame is the mean
// over every frame it ran (drags, paths, clears, the result screen and the next level's load).
void BM_PlayedLevelFrame(benchmark::State& state) {
  Level level;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const int before = engine::Time::frameCount;
    content::AutoPlayOptions options;
    options.throughGame = true;
    options.levels = 1;
    std::ostringstream quiet;
    content::AutoPlay(options, quiet);
    frames += engine::Time::frameCount - before;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayedLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration plays a fresh level 2: four placements to warm up, then six measured.
void BM_PathPlay(benchmark::State& state) {
  using Kind = testsupport::PathPlayFrames::Kind;
  testsupport::PathPlayFrames all;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Level level;
      testsupport::PlayPlacements(4);
      state.ResumeTiming();
      testsupport::PathPlayFrames play = testsupport::PlayPlacements(6);
      state.PauseTiming();
      all.placements += play.placements;
      all.frames.insert(all.frames.end(), play.frames.begin(), play.frames.end());
    }
    state.ResumeTiming();
  }
  auto mean = [&](Kind k) {
    const std::size_t n = all.Count(k);
    return n ? static_cast<double>(all.Total(k)) / static_cast<double>(n) : 0.0;
  };
  state.counters["path_frames"] = static_cast<double>(all.Count(Kind::Path));
  state.counters["allocs_per_path_frame"] = mean(Kind::Path);
  state.counters["max_path_frame"] = static_cast<double>(all.Max(Kind::Path));
  state.counters["placements"] = static_cast<double>(all.Count(Kind::Placement));
  state.counters["allocs_per_placement"] = mean(Kind::Placement);
  state.counters["max_placement"] = static_cast<double>(all.Max(Kind::Placement));
  state.counters["allocs_per_refill"] = mean(Kind::Refill);
  // Refills apart by whether the pools held everything they built (the rest made objects anew, while
  // the board still held more books than the pools were warmed with).
  std::size_t pooled = 0, pooledAllocs = 0, made = 0;
  for (const auto& f : all.frames) {
    if (f.kind != Kind::Refill) continue;
    made += static_cast<std::size_t>(f.made);
    if (f.made == 0) ++pooled, pooledAllocs += f.allocations;
  }
  const std::size_t refills = all.Count(Kind::Refill);
  state.counters["refills"] = static_cast<double>(refills);
  state.counters["refills_from_pools"] = static_cast<double>(pooled);
  state.counters["allocs_per_pooled_refill"] = pooled ? static_cast<double>(pooledAllocs) / static_cast<double>(pooled) : 0.0;
  state.counters["objects_made_per_refill"] = refills ? static_cast<double>(made) / static_cast<double>(refills) : 0.0;
  state.counters["allocs_per_drag_frame"] = mean(Kind::Drag);
}
BENCHMARK(BM_PathPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
