// Long property runs of the books' ledger, too long for the test suite: headless autoplay over many
// levels and seeds, and thousands of random lab boards, each checked at every frame. Each benchmark
// runs once and reports what it checked; "broken" must be 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/lab/Lab.h"
#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "support/BoardBuilder.h"
#include "support/BookLedger.h"

namespace {

// Prints only the first message of the list, so a failing run gives one line on stderr instead of
// a flood; an empty list prints nothing.
void ReportBroken(const std::vector<std::string>& broken, const std::string& where) {
  if (!broken.empty()) std::cerr << where << ": " << broken.front() << "\n";
}

// The first argument is the number of seeds and the second the levels to play for each. Every seed
// starts from a reset engine, fresh board statics and wiped prefs, so no seed's outcome depends on
// the one before.
void BM_AutoplayLedger(benchmark::State& state) {
  const int seeds = static_cast<int>(state.range(0));
  const int levels = static_cast<int>(state.range(1));
  engine::Debug::echoToStderr = false;
  // A store of its own: the run wipes its prefs before every seed.
  const auto dataDir = std::filesystem::temp_directory_path() / "shelfsort_soak_data";
  std::filesystem::create_directories(dataDir);
  engine::Application::SetPersistentDataPath(dataDir.string());
  for (auto _ : state) {
    long long placed = 0, cleared = 0, frames = 0, won = 0, played = 0, broken = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      engine::Engine::Reset();
      testsupport::ResetBoardStatics();
      engine::PlayerPrefs::DeleteAll();
      // Stays null until the first level loads. Frames before that are counted but not checked.
      std::unique_ptr<testsupport::BookLedger> ledger;
      std::vector<std::string> first;
      content::AutoPlayOptions o;
      o.levels = levels;
      o.seed = static_cast<unsigned>(seed);
      // The totals of the finished level are taken before its ledger is replaced, or they would be
      // lost. The new ledger is constructed while the old one still exists; the assignment then
      // destroys the old.
      o.onLevelLoaded = [&](int) {
        if (ledger) placed += ledger->placed, cleared += ledger->cleared;
        ledger = std::make_unique<testsupport::BookLedger>();
      };
      // Here "broken" counts frames, not separate faults: one fault that lasts ten frames adds
      // ten. Only the first failing frame's messages are kept, since later ones may merely follow
      // from it.
      o.onFrame = [&] {
        ++frames;
        if (!ledger) return;
        auto b = ledger->Check();
        if (!b.empty()) {
          ++broken;
          if (first.empty()) first = b;
        }
      };
      std::ostringstream out;
      const auto results = content::AutoPlay(o, out);
      // No further load follows the last level, so its ledger is added here instead of in
      // onLevelLoaded.
      if (ledger) placed += ledger->placed, cleared += ledger->cleared;
      for (const auto& r : results) won += r.won ? 1 : 0;
      played += static_cast<long long>(results.size());
      ReportBroken(first, "seed " + std::to_string(seed));
    }
    state.counters["levels"] = static_cast<double>(played);
    state.counters["won"] = static_cast<double>(won);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["cleared"] = static_cast<double>(cleared);
    state.counters["broken"] = static_cast<double>(broken);
  }
  engine::Engine::Reset();
  // With an error code, a failed removal of the directory does not throw after the results are in.
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_AutoplayLedger)->Args({8, 48})->Iterations(1)->Unit(benchmark::kSecond);

// Draws from the shared random stream, so the caller must seed it first for the board to be
// repeatable.
std::string RandomBoard() {
  const int shelves = engine::Random::Range(2, 7);
  const int colours = engine::Random::Range(1, 5);
  nlohmann::json board;
  board["matchCount"] = engine::Random::Range(2, 6);
  for (int s = 0; s < shelves; ++s) {
    nlohmann::json shelf;
    shelf["name"] = "S" + std::to_string(s);
    const int capacity = engine::Random::Range(1, 9);
    shelf["capacity"] = capacity;
    nlohmann::json neighbours = nlohmann::json::array();
    // Each ordered pair is drawn separately, so S0 may list S1 while S1 does not list S0, and a
    // shelf may end up with no neighbours.
    for (int n = 0; n < shelves; ++n)
      if (n != s && engine::Random::Range(0, 3) > 0) neighbours.push_back("S" + std::to_string(n));
    shelf["neighbours"] = neighbours;
    // Some shelves leave the "items" key out altogether, which is a different input from a list of
    // zeros.
    if (engine::Random::Range(0, 5) > 0) {
      nlohmann::json items = nlohmann::json::array();
      const int filled = engine::Random::Range(0, capacity + 1);
      // Pads the list to the full capacity: with capacity 4 and filled 2, two slots are drawn and
      // the last two are 0. A drawn slot can be 0 too, so gaps may lie between books.
      for (int i = 0; i < capacity; ++i) items.push_back(i < filled ? engine::Random::Range(0, colours + 1) : 0);
      shelf["items"] = items;
    }
    // The "shelves" entry starts as a JSON null, which push_back turns into an array.
    board["shelves"].push_back(shelf);
  }
  return board.dump();
}

void BM_LabBoardsLedger(benchmark::State& state) {
  const int boards = static_cast<int>(state.range(0));
  engine::Debug::echoToStderr = false;
  const std::string path = (std::filesystem::temp_directory_path() / "shelfsort_soak_board.json").string();
  for (auto _ : state) {
    long long broken = 0, notRested = 0, cleared = 0;
    for (int b = 0; b < boards; ++b) {
      // Seeding by index makes each board depend on b alone: board 12 always comes from seed 7012,
      // whatever ran before.
      engine::Random::InitState(static_cast<unsigned>(7000 + b));
      const std::string text = RandomBoard();
      // The temporary stream is closed at the end of this statement, so the whole text is on disk
      // before RunPlay opens the path.
      std::ofstream(path, std::ios::trunc) << text;
      engine::Engine::Reset();
      testsupport::ResetBoardStatics();
      std::unique_ptr<testsupport::BookLedger> ledger;
      std::vector<std::string> first;
      lab::PlayHooks hooks;
      // Must run before the frame hook, which uses the ledger without a null check. The books
      // standing at the start are entered as placed, so that the ledger's count begins with them.
      hooks.built = [&](const lab::LabBoard& board) {
        ledger = std::make_unique<testsupport::BookLedger>();
        ledger->CountBoardAsPlaced();
        // Half the boards start with tired books, so that the search re-enters itself.
        if (b % 2)
          for (const auto& node : board.nodes)
            if (node)
              for (auto* item : node->GetAllItem())
                for (int v = engine::Random::Range(0, 6); v > 0; --v) item->IncreaseVisitedCount();
      };
      // Checking stops at the first failure, so a board adds at most one to "broken", unlike the
      // frame count of the autoplay run.
      hooks.frame = [&](const lab::LabBoard&) {
        if (first.empty()) first = ledger->Check();
      };
      hooks.rested = [&](const lab::LabBoard&) {
        if (first.empty()) first = testsupport::BookLedger::CheckAtRest();
      };
      std::ostringstream out, err;
      // A nonzero result is counted apart from ledger failures, so one board can raise either
      // count, both or neither.
      if (lab::RunPlay(path, 300.0f, 7, out, err, hooks) != 0) ++notRested;
      if (!first.empty()) {
        ++broken;
        // The board's own JSON serves as the location, so a failing layout can be copied from
        // stderr.
        ReportBroken(first, text);
      }
      if (ledger) cleared += ledger->cleared;
    }
    state.counters["boards"] = static_cast<double>(boards);
    state.counters["cleared"] = static_cast<double>(cleared);
    state.counters["broken"] = static_cast<double>(broken);
    state.counters["not_rested"] = static_cast<double>(notRested);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LabBoardsLedger)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
