// Headless autoplay, as `shelfsort --headless --autoplay --levels N --no-telemetry` runs it: the
// start-up through the splash, then the bot plays N levels one after the other. The figure is game
// seconds played per wall-clock second (game_s_per_wall_s), over the levels only (the start-up is
// left out of the clock); the game time played is the same on every run, so that a change that
// altered play would show here too (game_s).
// BM_HeadlessAutoplayTelemetry is `shelfsort --headless --autoplay --levels 20 --telemetry-url
// http://127.0.0.1:9` from a fresh data folder, in this process: the telemetry client on, its backend
// down (nothing listens there), and the start-up through the splash and the quit inside the clock.
// Only loading the program is left out (time the program itself for that).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

#include "bench/FreshGame.h"
#include "content/scenes/AutoPlayer.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "playtest/Recording.h"
#include "telemetry/OrvoBase.h"

namespace {

constexpr int kLevels = 40;

struct Launch {
  bench::FreshGame fresh;  // first: made before the rest, undone after it
  Launch() {
    content::ui::telemetryEnabled = false;
    tools::RegisterScenes();
    content::ui::RunStartup();
  }
};

// The bot's levels from the game as it stands (seed 1); answers how many it won.
int PlayLevels(int levels) {
  content::AutoPlayOptions options;
  options.levels = levels;
  options.seed = 1;
  std::ostringstream quiet;
  const auto results = content::AutoPlay(options, quiet);
  return static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.won; }));
}

void Report(benchmark::State& state, double gameSeconds, int won) {
  state.counters["game_s"] = benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
  state.counters["won"] = won;
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

void BM_HeadlessAutoplay(benchmark::State& state) {
  double gameSeconds = 0;
  int won = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto launch = std::make_unique<Launch>();
    state.ResumeTiming();
    const double start = engine::Time::timeAsDouble();
    won = PlayLevels(kLevels);
    gameSeconds += engine::Time::timeAsDouble() - start;
    state.PauseTiming();
    launch.reset();
    state.ResumeTiming();
  }
  Report(state, gameSeconds, won);
}
BENCHMARK(BM_HeadlessAutoplay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);

void BM_HeadlessAutoplayTelemetry(benchmark::State& state) {
  constexpr int kTelemetryLevels = 20;
  double gameSeconds = 0;
  int won = 0;
  const std::string url = OrvoSDK::OrvoBase::baseUrl;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<bench::FreshGame>();
    content::ui::telemetryEnabled = true;
    OrvoSDK::OrvoBase::baseUrl = "http://127.0.0.1:9";
    state.ResumeTiming();
    tools::RegisterScenes();
    content::ui::RunStartup();
    won = PlayLevels(kTelemetryLevels);
    gameSeconds += engine::Time::timeAsDouble();
    content::ui::QuitGame();
    state.PauseTiming();
    fresh.reset();
    OrvoSDK::OrvoBase::baseUrl = url;
    state.ResumeTiming();
  }
  Report(state, gameSeconds, won);
}
BENCHMARK(BM_HeadlessAutoplayTelemetry)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
