// A long session's memory: the game as `--headless --autoplay` runs it (start-up, splash, then the
// bot plays level after level), thousands of levels in one process, with the resident set size read
// from /proc/self/statm at the start, every few hundred levels and at the end. Memory must stay flat:
// the figure to watch is the growth per level over the second half of the run (the first levels
// still warm up pools and caches).
//
//   bench_long_session [--levels N] [--step N] [--through-game] [--seed N]
//
// --through-game plays through the result screen's buttons, as a recorded session does. Telemetry is
// off: nothing listens on its port here. The exit code is 0 whatever the figures are.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/scenes/AutoPlayer.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "playtest/Recording.h"

namespace {

double RssMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Sample {
  int level;
  long frames;
  double rss;
};

}  // namespace

int main(int argc, char** argv) {
  int levels = 20000, step = 1000;
  unsigned seed = 1;
  bool throughGame = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> long { return i + 1 < argc ? std::strtol(argv[++i], nullptr, 10) : 0; };
    if (a == "--levels") levels = static_cast<int>(next());
    else if (a == "--step") step = static_cast<int>(next());
    else if (a == "--seed") seed = static_cast<unsigned>(next());
    else if (a == "--through-game") throughGame = true;
    else {
      std::fprintf(stderr, "usage: %s [--levels N] [--step N] [--through-game] [--seed N]\n", argv[0]);
      return 2;
    }
  }
  if (levels < 1 || step < 1) return 2;

  engine::Debug::echoToStderr = std::getenv("SHELFSORT_LOG") != nullptr;
  std::string dir = (std::filesystem::temp_directory_path() / "shelfsort-soak-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  engine::Application::SetPersistentDataPath(dir);
  content::ui::telemetryEnabled = false;

  std::vector<Sample> samples;
  samples.push_back({0, 0, RssMegabytes()});
  engine::Random::InitState(seed);
  tools::RegisterScenes();
  content::AutoPlayOptions options;
  options.seed = seed;
  if (throughGame) {
    tools::StartGame();
    options.throughGame = true;
  } else if (!content::ui::RunStartup()) {
    std::fprintf(stderr, "the splash never handed over\n");
    return 1;
  }
  // Played in stretches of `step` levels, so that the bot's own per-level results and report lines
  // (kept until AutoPlay returns) do not count as the game's growth.
  std::ostream discard(nullptr);
  int played = 0, won = 0;
  while (played < levels) {
    options.firstLevel = played + 1;
    options.levels = std::min(step, levels - played);
    const auto results = content::AutoPlay(options, discard);
    if (results.empty()) break;
    played += static_cast<int>(results.size());
    for (const auto& r : results) won += r.won ? 1 : 0;
    samples.push_back({played, engine::Time::frameCount, RssMegabytes()});
  }

  std::printf("long session: %d levels played (%d won), %d frames, %s\n", played, won,
              engine::Time::frameCount, throughGame ? "through the game's screens" : "as --autoplay");
  std::printf("%8s %10s %9s\n", "levels", "frames", "RSS MB");
  for (const auto& s : samples) std::printf("%8d %10ld %9.1f\n", s.level, s.frames, s.rss);
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  const Sample* mid = &samples[samples.size() / 2];
  std::printf("growth: %.1f MB over the run, %.3f KB per level overall", last.rss - first.rss,
              last.level > 0 ? (last.rss - first.rss) * 1024.0 / last.level : 0.0);
  if (last.level > mid->level)
    std::printf(", %.3f KB per level over the second half (levels %d to %d)",
                (last.rss - mid->rss) * 1024.0 / (last.level - mid->level), mid->level, last.level);
  std::printf("\n");

  content::ui::QuitGame();
  engine::Engine::Reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
