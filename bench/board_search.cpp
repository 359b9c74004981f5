// One MainLoop of the auto-sort search on a worst-case board, beside the same search on flat
// arrays (no objects, no handles) measured in the same run.
//
// The board: 12 shelves of capacity 10, every shelf a neighbour of every other (11 neighbours
// each, the densest relation), each node holding 8 items and 2 empty slots at its end, with two
// colours interleaved and shifted by one from node to node (RBRBRBRB.. / BRBRBRBR..). At the start
// of a pass every scan of a neighbour meets the selected colour at its first or second slot and
// ends in a trial move with its scoring, the costly part; no node starts with five of a colour.
// As the pass applies its moves the nodes gather single colours and fill up; a node that fills
// with five of a colour during its own turn goes on scanning for its remaining slots with no move
// possible, and neighbours without the colour are scanned through. Of all examinations about a
// third meet the selected colour (the figures are printed before the run). Of the layouts tried (one to three colours, gaps between or after the items,
// four to eight items a node), this one costs the most per MainLoop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/AlgoManager.h"
#include "engine/core/Engine.h"
#include "support/BoardBuilder.h"
#include "support/FlatBoardSearch.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

constexpr int kShelves = 12;
constexpr int kCapacity = 10;
constexpr int kItems = 8;

struct Fixture {
  Fixture() {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    board = std::make_unique<BoardBuilder>();
    std::vector<Node*> nodes;
    for (int i = 0; i < kShelves; ++i) {
      std::string slots;
      for (int s = 0; s < kCapacity; ++s) slots += s >= kItems ? '.' : ((s + i) % 2 ? 'R' : 'B');
      nodes.push_back(board->AddNode(slots));
    }
    for (Node* n : nodes) {
      std::vector<Node*> others;
      for (Node* o : nodes)
        if (o != n) others.push_back(o);
      BoardBuilder::SetNeighbours(n, others);
    }
    snapshot = testsupport::flat::FromObjects(*board);
  }
  std::unique_ptr<BoardBuilder> board;
  testsupport::flat::Snapshot snapshot;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_MainLoop(benchmark::State& state) {
  Fixture& f = F();
  AlgoManager& search = *f.board->search;
  std::int32_t examined = 0;
  for (auto _ : state) {
    AlgoManager::CurrentLoopCount = 0;
    search.MainLoop(true);
    examined = AlgoManager::CurrentLoopCount;
  }
  state.counters["examinations"] = examined;
  state.counters["s_per_examination"] =
      benchmark::Counter(examined, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The machine may be shared: the fastest of the repetitions is the figure least disturbed by others.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_MainLoop)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", Fastest);

void BM_FlatReference(benchmark::State& state) {
  Fixture& f = F();
  testsupport::flat::Search reference;
  testsupport::flat::Board board = f.snapshot.board;
  for (auto _ : state) {
    const auto& path = reference.Run(board);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["examinations"] = static_cast<double>(reference.examinations);
  state.counters["same_colour"] = static_cast<double>(reference.sameColour);
  state.counters["candidates"] = static_cast<double>(reference.candidates);
  state.counters["scans"] = static_cast<double>(reference.scans);
  state.counters["s_per_examination"] = benchmark::Counter(
      static_cast<double>(reference.examinations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatReference)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", Fastest);

// Prints ours / reference once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "min" || r.aggregate_name == "median")
        times_[r.run_name.function_name + " " + r.aggregate_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* stat : {"min", "median"}) {
      auto ours = times_.find(std::string("BM_MainLoop ") + stat);
      auto ref = times_.find(std::string("BM_FlatReference ") + stat);
      if (ours != times_.end() && ref != times_.end() && ref->second > 0)
        std::printf("ratio ours / reference (%s): %.2f\n", stat, ours->second / ref->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// Both searches must find the same path on this board, or the comparison means nothing.
bool SamePath() {
  Fixture& f = F();
  std::shared_ptr<Path> found;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) { found = std::move(p); });
  AlgoManager::CurrentLoopCount = 0;
  f.board->search->MainLoop(true);
  testsupport::flat::Search reference;
  testsupport::flat::Board board = f.snapshot.board;
  const auto expected = reference.Run(board);
  const bool same = found && f.snapshot.Moves(*found) == expected &&
                    AlgoManager::CurrentLoopCount == reference.examinations;
  std::printf("board: %d shelves x %d slots, complete neighbours; path of %zu moves, score %d; %d examinations, "
              "%lld of the selected colour; %lld neighbour scans, %lld with a candidate move; same path as the "
              "reference: %s\n",
              kShelves, kCapacity, expected.size(), found ? found->GetPathScore() : -1, AlgoManager::CurrentLoopCount,
              static_cast<long long>(reference.sameColour), static_cast<long long>(reference.scans),
              static_cast<long long>(reference.candidates), same ? "yes" : "NO");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SamePath()) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
