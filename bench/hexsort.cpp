// The hex search of one placement on a full large board: every cell of the "Large" mask holds a
// seated node but one in the middle (six neighbours), and a node is seated there. The search spreads
// over frames, one move per frame; the benchmark times the frames from the seating to the end of
// the search (the selected path applied to the board) and reports how many frames it took, the
// mean and the worst cost of one of those frames.
//
// Arg: the items each seated node holds (3: as dealt, two slots free; 5: every node full, so the
// search meets switches and the skipped full neighbours).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/prefabs/HexPrefabs.h"
#include "content/scenes/HexScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/SceneQuery.h"
#include "hexsort/Algorithm.h"
#include "hexsort/GridHandler.h"
#include "hexsort/Node.h"
#include "hexsort/NodeSlotHelpers.h"

namespace {

namespace hex = Main::Scripts::CairnSortAlgorithm;
using hex::Scripts::Node::Base::Node;
using Clock = std::chrono::steady_clock;

Node* MakeNode(int items) {
  auto* go = engine::Prefabs::Instantiate(content::kHexNodePrefab, nullptr);
  Node* node = go->GetComponent<Node>();
  for (int i = 0; i < items; ++i) node->presetColours.push_back(hex::Scripts::Node::Slot::NodeSlotHelpers::RandomItemType());
  node->Init();
  return node;
}

struct Board {
  hex::Algorithm* search = nullptr;
  hex::Scripts::Grid::Base::GridCell* last = nullptr;
};

Board Build(int items, unsigned seed) {
  engine::Engine::Reset();
  engine::Random::InitState(seed);
  content::BuildHexScene(content::LoadHexMask("Large"), false);
  engine::Engine::RunFrames(1);
  Board b;
  b.search = engine::FindObjectOfType<hex::Algorithm>();
  auto* grid = hex::Scripts::Grid::Controller::GridHandler::Instance();
  for (const auto& cell : grid->GeneratedTiles())
    if (!b.last && cell->neighbourCells.size() == 6 && cell->gridCoordinate.x >= 4) b.last = cell.Get();
  b.search->SetEnabled(false);  // the board is set up, not played
  for (const auto& cell : grid->GeneratedTiles()) {
    if (cell.Get() == b.last) continue;
    Node* n = MakeNode(items);
    n->OnNodeGet();
    n->OnNodeRelease(cell.Get());
  }
  b.search->SetEnabled(true);
  return b;
}

void BM_HexSearchOfOnePlacementOnAFullLargeBoard(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  content::RegisterHexPrefabs();
  const int items = static_cast<int>(state.range(0));
  double frames = 0, moves = 0, worst = 0, total = 0;
  unsigned seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Board b = Build(items, seed++);
    Node* node = MakeNode(3);
    std::shared_ptr<hex::Path> selected;
    engine::Subscriptions subs;
    subs.Add(hex::Algorithm::PathSelectedAction, [&](std::shared_ptr<hex::Path> p) { selected = p; });
    state.ResumeTiming();

    auto t0 = Clock::now();
    node->OnNodeGet();
    node->OnNodeRelease(b.last);  // the first loop step runs here
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    double frameWorst = elapsed;
    int f = 0;
    while (b.search->IsSearching()) {
      auto t = Clock::now();
      engine::Engine::Tick();
      const double d = std::chrono::duration<double>(Clock::now() - t).count();
      elapsed += d;
      frameWorst = std::max(frameWorst, d);
      ++f;
    }
    state.SetIterationTime(elapsed);
    frames += f;
    total += elapsed;
    worst = std::max(worst, frameWorst);
    moves += selected ? static_cast<double>(selected->GetSubPathList().size()) : 0.0;
  }
  engine::Engine::Reset();
  const double n = static_cast<double>(state.iterations());
  state.counters["frames"] = frames / n;
  state.counters["selected_moves"] = moves / n;
  state.counters["us_per_frame"] = total / std::max(1.0, frames) * 1e6;
  state.counters["worst_frame_us"] = worst * 1e6;
}
BENCHMARK(BM_HexSearchOfOnePlacementOnAFullLargeBoard)->Arg(3)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
