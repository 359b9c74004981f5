// One frame of the headless engine on a busy board: 12 nodes of capacity 10 on a 4 x 3 grid of
// places (each linked to its grid neighbours), with the registry, the search and the move animation
// running, and a long path playing: every quarter second an item jumps to the node beside it while
// it flips, lands with its pop, and the previous move's tweens are still running. Between moves the
// frame has the nodes' updates, the waiting check routines, the registry's routine and the tweens.
//
// Reported: the time of one Engine::Tick (the cost of one frame) and frames per second
// (items_per_second). Paths are rebuilt outside the timing when one ends.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "board/NodeAnimationManager.h"
#include "board/Path.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/LiveBoard.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::LiveBoard;

constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kNodes = kColumns * kRows;
constexpr int kRounds = 40;

struct Fixture {
  Fixture() {
    engine::Debug::echoToStderr = false;
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    board = std::make_unique<LiveBoard>();
    // Pairs of side-by-side nodes: the left one of a pair gives and takes back one item per round.
    for (int p = 0; p < kNodes; ++p) {
      const glm::vec3 at(2.0f * static_cast<float>(p % kColumns), 0.0f, 2.0f * static_cast<float>(p / kColumns));
      nodes.push_back(board->MakeNode(p % 2 == 0 ? "RBGYO....." : "P.........", at));
    }
    for (int p = 0; p < kNodes; ++p) {
      std::vector<Node*> neighbours;
      const int x = p % kColumns, z = p / kColumns;
      if (x > 0) neighbours.push_back(nodes[p - 1]);
      if (x + 1 < kColumns) neighbours.push_back(nodes[p + 1]);
      if (z > 0) neighbours.push_back(nodes[p - kColumns]);
      if (z + 1 < kRows) neighbours.push_back(nodes[p + kColumns]);
      nodes[p]->SetNeighbourList(neighbours);
    }
    // Registered directly: no pass at placement, so the only paths played are the benchmark's.
    for (Node* n : nodes) board->registry->allPlacedNodeList.emplace_back(n);
    engine::Engine::RunFrames(2);
  }
  ~Fixture() {
    board.reset();
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
  }

  // kRounds rounds; in each, every pair moves one item across (there in even rounds, back in odd
  // ones), worked out on a copy of the slot occupancy so that every move's item is in place when
  // its turn comes.
  std::shared_ptr<Path> MakePath() const {
    std::vector<std::vector<bool>> full(kNodes);
    for (int p = 0; p < kNodes; ++p)
      for (const auto& s : nodes[p]->nodeSlots) full[p].push_back(s && s->isFull());
    auto path = std::make_shared<Path>();
    path->Reserve(static_cast<std::size_t>(kRounds * kNodes / 2));
    for (int r = 0; r < kRounds; ++r) {
      for (int pair = 0; pair < kNodes / 2; ++pair) {
        const int giver = 2 * pair + (r % 2), taker = 2 * pair + 1 - (r % 2);
        int from = -1, to = -1;
        for (int i = static_cast<int>(full[giver].size()) - 1; i >= 0 && from < 0; --i)
          if (full[giver][i]) from = i;
        for (int i = 0; i < static_cast<int>(full[taker].size()) && to < 0; ++i)
          if (!full[taker][i]) to = i;
        if (from < 0 || to < 0) continue;
        full[giver][from] = false;
        full[taker][to] = true;
        path->AddSubPathToList(SubPath(nodes[giver]->nodeSlots[from].Get(), nodes[taker]->nodeSlots[to].Get(),
                                       SubPathType::TransferToEmptySlot, 1));
      }
    }
    return path;
  }

  void PlayNewPath() { board->animation->StartFoundPathRoutine(MakePath()); }

  std::unique_ptr<LiveBoard> board;
  std::vector<Node*> nodes;
};

void BM_BoardFrame(benchmark::State& state) {
  Fixture f;
  f.PlayNewPath();
  // Into the middle of the path, where the tweens of consecutive moves overlap.
  engine::Engine::RunFrames(60);
  int paths = 1;
  for (auto _ : state) {
    if (NodeAnimationManager::IsTotalAnimationEnded) {
      state.PauseTiming();
      f.PlayNewPath();
      ++paths;
      state.ResumeTiming();
    }
    engine::Engine::Tick();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["paths"] = paths;
  state.counters["nodes"] = static_cast<double>(f.board->registry->allPlacedNodeList.size());
  if (!f.board->Disagreements(false).empty()) state.SkipWithError("the model and the scene disagree");
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
