#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "board/lab/BoardFile.h"
#include "board/lab/Lab.h"
#include "content/ui/ShellScenes.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/scenes/HexAutoPlayer.h"
#include "content/scenes/HexScene.h"
#include "engine/core/Scene.h"
#include "engine/io/AssetFaults.h"
#include "engine/io/Prefs.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Random.h"
#include "engine/net/WebRequest.h"
#include "app/LoadedWindow.h"
#include "telemetry/OrvoBase.h"
#include "playtest/Balance.h"
#include "playtest/Generator.h"
#include "playtest/Recording.h"

#include <random>

namespace {
using tools::RegisterScenes;
using tools::StartGame;

// --replay FILE [--window]
int Replay(const std::string& path, bool window) {
  engine::Debug::echoToStderr = std::getenv("SHELFSORT_LOG") != nullptr;
  // A replay checks a past session; it reports nothing again.
  content::ui::telemetryEnabled = false;
  if (!window) return tools::RunReplay(path, std::cout, std::cerr);
  if (!app::DisplayAvailable()) {
    std::cerr << "shelfsort: no display to show the replay on; run --replay without --window\n";
    return 3;
  }
  return tools::RunReplay(path, std::cout, std::cerr, [](tools::Replayer& replay) {
    frontend::WindowOptions options;
    std::tie(options.width, options.height) = replay.FirstScreen();
    options.ignoreInput = true;
    options.fixedScreen = true;  // the recorded pointer positions need the recorded size
    options.nextFrame = [&replay](float& dt) { return replay.Next(dt); };
    return app::RunWindowed(options, -1, "");
  });
}

// An empty name or address would quietly mean "not given" (for --data-dir: the player's own store,
// for --record: no recording at all), so it is a usage error like any other bad value.
const CLI::Validator kNamesSomething(
    [](std::string& value) {
      return value.empty() ? std::string("the value is empty (leave the option out for its default)") : std::string();
    },
    "");

// CLI11's range check called "abc" or "1.5" out of range and an unsigned "-3" "could not convert":
// a count, a level or a seed is a whole number first, then one in its range.
CLI::Validator WholeNumberIn(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& value) -> std::string {
        long long n = 0;
        const char* end = value.data() + value.size();
        const auto [ptr, ec] = std::from_chars(value.data(), end, n);
        if (value.empty() || ptr != end || ec == std::errc::invalid_argument)
          return "\"" + value + "\" is not a whole number";
        if (ec == std::errc::result_out_of_range || n < lo || n > hi)
          return value + " is not from " + std::to_string(lo) + " to " + std::to_string(hi);
        return std::string();
      },
      std::to_string(lo) + " to " + std::to_string(hi));
}

// Where a run's output goes is checked before the run: a folder that could not be made or written
// cost the whole run (every balance run played, every level generated, every frame drawn) before the
// last write failed, with exit 1. Nothing is made here; the run makes its folders itself.
std::optional<std::string> OutputFolderProblem(const std::string& folder, bool mustExist) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path at = fs::absolute(folder, ec);
  if (ec) return "cannot use the folder \"" + folder + "\"";
  if (mustExist && !fs::is_directory(at, ec))
    return "\"" + folder + "\" " + (fs::exists(at, ec) ? "is not a folder" : "is no folder that exists");
  // The nearest part of the path that exists must be a folder the run can write in.
  while (!fs::exists(at, ec) && at.has_parent_path() && at != at.parent_path()) at = at.parent_path();
  if (!fs::is_directory(at, ec)) return "\"" + at.string() + "\" is not a folder, so \"" + folder + "\" cannot be made";
  const fs::path probe = at / (".shelfsort-probe-" + std::to_string(std::random_device{}()));
  bool written = false;
  {
    std::ofstream out(probe);
    written = static_cast<bool>(out << "probe" << std::flush);
  }
  fs::remove(probe, ec);
  if (!written) return "cannot write in the folder \"" + at.string() + "\"";
  return std::nullopt;
}

std::optional<std::string> OutputFileProblem(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(file, ec)) return "\"" + file + "\" is a folder, not a file";
  const fs::path parent = fs::path(file).parent_path();
  return OutputFolderProblem(parent.empty() ? "." : parent.string(), true);
}

// One line naming the problem and exit 2, as for any other unusable file on the command line.
int RefuseOutput(const char* command, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", command, problem.c_str());
  return 2;
}

int Run(int argc, char** argv) {
  CLI::App app{"shelfsort: a sort puzzle game"};
  app.set_version_flag("--version", std::string("shelfsort ") + SHELFSORT_VERSION);
  int frames = -1;
  std::string dataDir, screenshot;
  bool headless = false;
  app.add_option("--frames", frames, "Run this many frames and exit")->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
  app.add_option("--data-dir", dataDir, "Folder for prefs and files (default: $XDG_DATA_HOME/shelfsort)")->check(kNamesSomething);
  app.add_flag("--headless", headless, "Run without a window");
  app.add_option("--screenshot", screenshot, "Render offscreen and write the last frame to this PNG file")->check(kNamesSomething);
  bool autoplay = false, boardText = false;
  int levels = 1;
  unsigned seed = 1;
  app.add_flag("--autoplay", autoplay, "Let a bot play (with --headless)");
  std::string botName = "greedy";
  app.add_option("--bot", botName, "The bot --autoplay plays with: random, greedy (default) or planner");
  app.add_option("--levels", levels, "Levels the bot plays (default 1)")->check(WholeNumberIn(1, 100000));
  app.add_option("--seed", seed, "Seed of the random generator (default 1)")->check(WholeNumberIn(0, 4294967295ll));
  int startLevel = 0;
  app.add_option("--level", startLevel, "Play this level (it becomes the stored current level)")->check(WholeNumberIn(1, 100000));
  app.add_flag("--board-text", boardText, "Print the board as coloured text after every settled placement");
  std::string telemetryUrl;
  bool noTelemetry = false;
  app.add_option("--telemetry-url", telemetryUrl,
                 "Base address of the telemetry backend (default: the \"OrvoSettings\" asset, else http://127.0.0.1:8787)")
      ->check(kNamesSomething);
  app.add_flag("--no-telemetry", noTelemetry, "Run without the telemetry client");
  bool hex = false;
  std::string hexMask = "Large";
  app.add_flag("--hex", hex, "Play the hex board (with --autoplay: seat nodes on random free cells until it is full)");
  app.add_option("--hex-mask", hexMask, "The hex board's mask: Large (default), Full3x3 or Ring");

  std::string recordPath, replayPath;
  bool replayWindow = false;
  app.add_option("--record", recordPath, "Write the session (time steps, input, board checkpoints) to this file")
      ->check(kNamesSomething);
  auto* replayOpt =
      app.add_option("--replay", replayPath, "Play a recorded session back headless and check it")->check(kNamesSomething);
  app.add_flag("--window", replayWindow, "With --replay: show the replay in a window at the recorded pace")
      ->needs(replayOpt);

  auto* balanceCmd = app.add_subcommand(
      "balance", "Play level records with the bot for many seeds in worker processes; writes balance.json/.csv/.html");
  std::string balanceRecords = "1-24", balanceShard, balanceOut = ".";
  int balanceSeeds = 100, balanceJobs = 0;
  std::string balanceBot, balanceBots, balanceUpgrades;
  balanceCmd->add_option("--upgrades", balanceUpgrades,
                         "Upgrade levels every run starts with (purchases made), e.g. add=2,income=3 (default none)");
  auto* balanceBotOpt = balanceCmd->add_option("--bot", balanceBot, "The bot that plays: random, greedy (default) or planner");
  balanceCmd->add_option("--bots", balanceBots, "Several bots side by side, e.g. random,greedy,planner")
      ->excludes(balanceBotOpt);
  balanceCmd->add_option("--records", balanceRecords, "Records to play, e.g. 1-24 or 1,4,7-9 (default 1-24)");
  balanceCmd->add_option("--seeds", balanceSeeds, "Seeds per record, 1 to N (default 100)")->check(WholeNumberIn(1, 1000000));
  balanceCmd->add_option("--jobs", balanceJobs, "Worker processes (default: one per core)")->check(WholeNumberIn(1, 1024));
  balanceCmd->add_option("--out", balanceOut, "Folder for the report (default: the current folder)")->check(kNamesSomething);
  balanceCmd->add_option("--shard", balanceShard, "Play only share K of N of the runs (K/N), for spreading the work");
  std::vector<std::string> mergeDirs;
  std::string mergeOut = ".";
  auto* mergeCmd = balanceCmd->add_subcommand("merge", "Combine the reports of shards into one");
  mergeCmd->add_option("DIR", mergeDirs, "Folders holding a shard's balance.json")->required()->check(kNamesSomething);
  mergeCmd->add_option("--out", mergeOut, "Folder for the merged report (default: the current folder)")->check(kNamesSomething);

  auto* generateCmd = app.add_subcommand(
      "generate", "Make level records and boards whose simulated win rates meet a curve; or --check a set");
  tools::GenerateOptions generate;
  std::string checkDir;
  generateCmd->add_option("--levels", generate.levels, "Levels in the set (default 120)")->check(WholeNumberIn(1, 10000));
  generateCmd->add_option("--seed", generate.seed, "Seed of the generator (default 1)")->check(WholeNumberIn(0, 4294967295ll));
  generateCmd->add_option("--out", generate.outDir, "Folder the set is written to (the game's formats)")->check(kNamesSomething);
  generateCmd->add_option("--curve", generate.curvePath, "Curve file: the target win rates per level (JSON)")
      ->check(kNamesSomething);
  generateCmd->add_option("--report", generate.reportDir, "Folder for the report (default: <out>/report)")
      ->check(kNamesSomething);
  generateCmd->add_option("--jobs", generate.jobs, "Worker processes (default: one per core)")->check(WholeNumberIn(1, 1024));
  generateCmd->add_option("--check", checkDir, "Re-simulate the set in this folder and name the levels outside their band")
      ->check(kNamesSomething);

  auto* labCmd = app.add_subcommand("lab", "Run the auto-sort on a board written as a file");
  labCmd->footer(lab::BoardFileHelp());
  labCmd->require_subcommand(1);
  std::string boardPath;
  auto* searchCmd = labCmd->add_subcommand("search", "One search pass with new input; prints the best path as JSON");
  searchCmd->add_option("FILE", boardPath, "Board file")->required()->check(kNamesSomething);
  float playSeconds = 30.0f;
  unsigned playSeed = 1;
  auto* playCmd = labCmd->add_subcommand(
      "play", "Play the board with its animation until it rests; prints paths, clears and the final board as JSON lines");
  playCmd->add_option("FILE", boardPath, "Board file")->required()->check(kNamesSomething);
  // Checked by the lab itself, which names the problem (NaN passes a numeric check).
  playCmd->add_option("--seconds", playSeconds, "At most this many seconds of game time (default 30)");
  playCmd->add_option("--seed", playSeed, "Seed of the random generator (default 1)")->check(WholeNumberIn(0, 4294967295ll));
  // CLI11 would call an unknown word after "lab" a missing subcommand; name it instead.
  if (argc >= 3 && std::string(argv[1]) == "lab" && argv[2][0] != '-' && std::string(argv[2]) != "search" &&
      std::string(argv[2]) != "play") {
    std::fprintf(stderr, "shelfsort: unknown lab subcommand \"%s\" (search or play; see lab --help)\n", argv[2]);
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    // A usage error: one line that names it, and the usual exit code of a bad command line.
    std::fprintf(stderr, "shelfsort: %s (see --help)\n", e.what());
    return 2;
  }

  if (*generateCmd) {
    engine::Debug::echoToStderr = false;
    for (const std::string* folder : {&generate.outDir, &generate.reportDir})
      if (!folder->empty())
        if (auto problem = OutputFolderProblem(*folder, false)) return RefuseOutput("shelfsort generate", *problem);
    if (!checkDir.empty())
      return tools::RunCheck(checkDir, generate.curvePath, generate.reportDir, generate.jobs, true, std::cout, std::cerr);
    return tools::RunGenerate(generate, std::cout, std::cerr);
  }
  if (*mergeCmd) {
    engine::Debug::echoToStderr = false;
    if (auto problem = OutputFolderProblem(mergeOut, false)) return RefuseOutput("shelfsort balance merge", *problem);
    return tools::RunMerge(mergeDirs, mergeOut, std::cout, std::cerr);
  }
  if (*balanceCmd) {
    engine::Debug::echoToStderr = false;
    if (auto problem = OutputFolderProblem(balanceOut, false)) return RefuseOutput("shelfsort balance", *problem);
    tools::BalanceOptions options;
    auto records = tools::ParseRecordList(balanceRecords);
    if (!records) {
      std::cerr << "shelfsort balance: --records \"" << balanceRecords << "\" is not a list like 1-24 or 1,4,7-9\n";
      return 2;
    }
    options.records = *records;
    if (!balanceShard.empty() && !tools::ParseShard(balanceShard, options.shardIndex, options.shardCount)) {
      std::cerr << "shelfsort balance: --shard \"" << balanceShard << "\" is not K/N with 1 <= K <= N\n";
      return 2;
    }
    const std::string botList = !balanceBots.empty() ? balanceBots : !balanceBot.empty() ? balanceBot : "greedy";
    auto bots = tools::ParseBotList(botList);
    if (!bots) {
      std::cerr << "shelfsort balance: \"" << botList << "\" names no known bot (random, greedy, planner)\n";
      return 2;
    }
    options.bots = *bots;
    if (!balanceUpgrades.empty()) {
      // add=2,add=3 was read as add=3: a typo in a batch job's line must not change what it measures.
      const auto named = [&](const char* name) {
        std::size_t count = 0;
        for (std::size_t at = 0; at < balanceUpgrades.size();) {
          const std::size_t next = std::min(balanceUpgrades.find(',', at), balanceUpgrades.size());
          if (next - at > std::strlen(name) && balanceUpgrades.compare(at, std::strlen(name), name) == 0 &&
              balanceUpgrades[at + std::strlen(name)] == '=')
            ++count;
          at = next + 1;
        }
        return count;
      };
      auto upgrades = named("add") > 1 || named("income") > 1 ? std::nullopt : tools::ParseUpgrades(balanceUpgrades);
      if (!upgrades) {
        std::cerr << "shelfsort balance: --upgrades \"" << balanceUpgrades
                  << "\" is not like add=2,income=3 (each named at most once, levels 0 to 1000)\n";
        return 2;
      }
      options.upgrades = *upgrades;
    }
    options.seeds = balanceSeeds;
    options.jobs = balanceJobs;
    options.outDir = balanceOut;
    return tools::RunBalance(options, std::cout, std::cerr);
  }

  if (*playCmd) {
    engine::Debug::echoToStderr = false;
    return lab::RunPlay(boardPath, playSeconds, playSeed, std::cout, std::cerr);
  }

  if (*searchCmd) {
    engine::Debug::echoToStderr = false;  // the result is the output; the engine's chatter is not
    return lab::RunSearch(boardPath, std::cout, std::cerr);
  }

  if (!screenshot.empty())
    if (auto problem = OutputFileProblem(screenshot)) return RefuseOutput("shelfsort --screenshot", *problem);

  if (!replayPath.empty()) {
    if (!recordPath.empty() || autoplay || !screenshot.empty()) {
      std::cerr << "shelfsort: --replay goes with --window only\n";
      return 2;
    }
    return Replay(replayPath, replayWindow);
  }

  if (!dataDir.empty()) engine::Application::SetPersistentDataPath(dataDir);
  if (startLevel > 0) engine::PlayerPrefs::SetInt("CurrentLevel", startLevel);
  if (noTelemetry) content::ui::telemetryEnabled = false;
  if (!telemetryUrl.empty()) {
    if (telemetryUrl.rfind("http://", 0) != 0 && telemetryUrl.rfind("https://", 0) != 0) {
      std::fprintf(stderr, "shelfsort: --telemetry-url takes an http:// or https:// address\n");
      return 2;
    }
    // "http://" alone, or "http:///x", would send every report nowhere and keep them waiting.
    const std::string rest = telemetryUrl.substr(telemetryUrl.find("://") + 3);
    if (rest.empty() || rest[0] == '/' || rest[0] == ':' || rest[0] == '?' || rest[0] == '#') {
      std::fprintf(stderr, "shelfsort: --telemetry-url: \"%s\" names no host\n", telemetryUrl.c_str());
      return 2;
    }
    OrvoSDK::OrvoBase::baseUrl = telemetryUrl;
  }

  if (hex && std::find(content::HexMaskNames().begin(), content::HexMaskNames().end(), hexMask) == content::HexMaskNames().end()) {
    std::fprintf(stderr, "shelfsort: no hex mask named \"%s\" (known: Large, Full3x3, Ring)\n", hexMask.c_str());
    return 2;
  }
  if (hex && autoplay) {
    engine::Debug::echoToStderr = std::getenv("SHELFSORT_LOG") != nullptr;
    content::HexAutoPlayOptions options;
    options.seed = seed;
    options.mask = hexMask;
    return content::HexAutoPlay(options, std::cout).placements > 0 ? 0 : 1;
  }
  if (hex) {
    RegisterScenes();  // all of them, so the hex board's way back leads somewhere
    engine::SceneManager::LoadSceneNow(content::HexSceneName(hexMask));
  }

  if (!content::IsBotName(botName)) {
    std::fprintf(stderr, "shelfsort: no bot named \"%s\" (random, greedy or planner)\n", botName.c_str());
    return 2;
  }
  if (autoplay) {
    engine::Debug::echoToStderr = std::getenv("SHELFSORT_LOG") != nullptr;  // the report is the output
    content::AutoPlayOptions options;
    options.bot = botName;
    options.levels = levels;
    options.firstLevel = startLevel > 0 ? startLevel : 1;
    options.seed = seed;
    options.boardText = boardText;
    if (recordPath.empty()) {
      // The same start-up as the window: telemetry client, splash, remote configuration.
      RegisterScenes();
      if (!content::ui::RunStartup()) std::fprintf(stderr, "shelfsort: the splash never handed over\n");
      content::AutoPlay(options, std::cout);
      content::ui::QuitGame();
      return 0;
    }
    // Recorded, the bot plays the game as launched and moves on through its buttons, so that the
    // recording holds nothing but time steps and pointer input.
    engine::Random::InitState(seed);
    tools::Recorder recorder;
    std::string error;
    if (!recorder.Start(recordPath, seed, error)) {
      std::cerr << "shelfsort: " << error << "\n";
      return 2;
    }
    StartGame();
    options.throughGame = true;
    content::AutoPlay(options, std::cout);
    content::ui::QuitGame();
    return 0;
  }

  const bool windowed = screenshot.empty() && !headless && frames < 0;
  if (hex && !recordPath.empty()) {
    std::cerr << "shelfsort: --record records the sort game, not the hex board\n";
    return 2;
  }
  if (windowed && !app::DisplayAvailable()) {
    std::fprintf(stderr,
                 "shelfsort: no display to open a window on.\n"
                 "Run it headless instead, for example: shelfsort --headless --frames 600\n"
                 "or render offscreen: shelfsort --screenshot shot.png --frames 60\n");
    return 3;
  }
  // A fresh game at each launch unless a seed is asked for.
  if (app.count("--seed") == 0) seed = std::random_device{}();
  engine::Random::InitState(seed);
  tools::Recorder recorder;
  if (!recordPath.empty()) {
    std::string error;
    if (!recorder.Start(recordPath, seed, error)) {
      std::cerr << "shelfsort: " << error << "\n";
      return 2;
    }
  }
  if (!hex) StartGame();
  if (!screenshot.empty()) {
    frontend::WindowOptions options;
    options.offscreen = true;
    int code = app::RunWindowed(options, frames < 0 ? 1 : frames, screenshot);
    content::ui::QuitGame();
    return code;
  }
  if (!windowed) {
    // Real time between frames lets the network move as it would in a window.
    for (int i = 0; i < (frames < 0 ? 0 : frames); ++i) {
      engine::HttpClient::Poll(1);
      engine::Engine::Tick();
    }
    content::ui::QuitGame();
    std::printf("ran %d frames, game time %.3f s\n", engine::Time::frameCount, static_cast<double>(engine::Time::time));
    return 0;
  }
  int code = app::RunWindowed(frontend::WindowOptions{}, -1, "");
  content::ui::QuitGame();
  return code;
}
}  // namespace

// A run that met a broken content asset (the game showed its error screen) did not succeed.
constexpr int kBrokenContentExit = 4;

// What escapes a command ends it with one line and an exit code, never an abort: a record that
// could not be read is bad input (2, as for a file that cannot be used), anything else a failure (1).
static int RunGuarded(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "shelfsort: cannot use the input: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shelfsort: stopped by an unexpected error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "shelfsort: stopped by an unexpected error\n");
  }
  return 1;
}

int main(int argc, char** argv) {
  int code = RunGuarded(argc, argv);
  // A run whose log is not shown (a headless bot) still says that its progress was not kept as it was.
  if (!engine::Debug::echoToStderr)
    for (const std::string& line : engine::PlayerPrefs::Problems_()) std::fprintf(stderr, "shelfsort: %s\n", line.c_str());
  for (const engine::AssetFault& f : engine::AssetFaults::All())
    std::fprintf(stderr, "shelfsort: broken content asset \"%s\": %s\n", f.asset.c_str(), f.problem.c_str());
  if (engine::AssetFaults::Any() && code == 0) code = kBrokenContentExit;
  engine::Engine::Reset();  // a clean end: every object and routine released
  return code;
}
