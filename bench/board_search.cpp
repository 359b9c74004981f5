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
//
// Beside it, boards of the size of real levels (12 and 15 shelves of 6 and 7 slots, each shelf with
// 4 neighbours: the two before and the two after it on a ring), filled from a fixed seed with five
// colours, two or three empty slots a shelf and no shelf starting with five of a colour.
//
// And a lab board of 200 shelves of 10 slots on the same ring, filled the same way, alone and with
// every 40th book at its visit cap when the search starts (passes meeting one re-enter the search
// and run on the objects; those spread it over frames, AlgoManager::searchWorkPerFrame).
// BM_SearchFrames runs one search to its end, frame by frame, and reports the longest frame (the
// call that starts it included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/AlgoManager.h"
#include "engine/core/Engine.h"
#include "support/BoardBuilder.h"
#include "support/FlatBoardSearch.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

// One board of the benchmark.
struct Layout {
  const char* name;
  int shelves;
  int capacity;
  bool complete;  // every shelf a neighbour of every other; else 4 on a ring
  int tiredEvery = 0;  // every so many books starts each search at its visit cap (0: none)
};
constexpr Layout kLayouts[] = {
    {"bench", 12, 10, true},
    {"level12x6", 12, 6, false},
    {"level15x7", 15, 7, false},
    {"ring200", 200, 10, false},
    {"ring200tired", 200, 10, false, 40},
};
// Boards searched in frames rather than in one call.
bool Spread(int layout) { return std::string(kLayouts[layout].name).rfind("ring200", 0) == 0; }

// The slots of each shelf as letters.
std::vector<std::string> Shelves(const Layout& l) {
  std::vector<std::string> shelves;
  if (l.complete) {
    constexpr int kItems = 8;
    for (int i = 0; i < l.shelves; ++i) {
      std::string slots;
      for (int s = 0; s < l.capacity; ++s) slots += s >= kItems ? '.' : ((s + i) % 2 ? 'R' : 'B');
      shelves.push_back(slots);
    }
    return shelves;
  }
  std::mt19937 random(static_cast<std::uint32_t>(l.shelves * 100 + l.capacity));
  const char colours[] = {'R', 'B', 'G', 'Y', 'P'};
  for (int i = 0; i < l.shelves; ++i) {
    std::string slots;
    std::map<char, int> count;
    const int items = l.capacity - 2 - static_cast<int>(random() % 2);
    for (int s = 0; s < l.capacity; ++s) {
      char c = '.';
      if (s < items) {
        do c = colours[random() % 5];
        while (count[c] >= 4);
        ++count[c];
      }
      slots += c;
    }
    shelves.push_back(slots);
  }
  return shelves;
}

struct Fixture {
  explicit Fixture(const Layout& l) : layout(l) {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    board = std::make_unique<BoardBuilder>();
    std::vector<Node*> nodes;
    for (const std::string& slots : Shelves(l)) nodes.push_back(board->AddNode(slots));
    const int n = static_cast<int>(nodes.size());
    for (int i = 0; i < n; ++i) {
      std::vector<Node*> others;
      if (l.complete) {
        for (Node* o : nodes)
          if (o != nodes[static_cast<std::size_t>(i)]) others.push_back(o);
      } else {
        for (int d : {-2, -1, 1, 2}) others.push_back(nodes[static_cast<std::size_t>((i + d + n) % n)]);
      }
      BoardBuilder::SetNeighbours(nodes[static_cast<std::size_t>(i)], others);
    }
    snapshot = testsupport::flat::FromObjects(*board);
    int count = 0;
    for (Node* node : nodes)
      for (std::size_t s = 0; s < node->nodeSlots.size(); ++s)
        if (NodeItem* item = BoardBuilder::Item(node, s); item && l.tiredEvery > 0 && ++count % l.tiredEvery == 0)
          tired.push_back(item);
  }
  // A search resets the counts it meets at the cap (it asks): set them again before each one.
  void Tire() {
    // Only the search changes a count here, and only back to 0: asking once leaves 0 either way.
    for (NodeItem* item : tired) {
      item->IsVisitedCountReachCap();
      for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) item->IncreaseVisitedCount();
    }
  }
  Layout layout;
  std::vector<NodeItem*> tired;
  std::unique_ptr<BoardBuilder> board;
  testsupport::flat::Snapshot snapshot;
};

// One board lives at a time (the engine's scene is global): the one asked for is built on demand.
Fixture& F(int layout) {
  static std::unique_ptr<Fixture> f;
  static int built = -1;
  if (built != layout) {
    f.reset();
    f = std::make_unique<Fixture>(kLayouts[layout]);
    built = layout;
  }
  return *f;
}

void BM_MainLoop(benchmark::State& state, int layout) {
  Fixture& f = F(layout);
  AlgoManager& search = *f.board->search;
  std::int32_t examined = 0;
  for (auto _ : state) {
    AlgoManager::CurrentLoopCount = 0;
    search.MainLoop(true);
    examined = AlgoManager::CurrentLoopCount;
  }
  if (AlgoManager::IsSearching()) state.SkipWithError("the search went on over frames; this measures one call");
  state.counters["examinations"] = examined;
  state.counters["s_per_examination"] =
      benchmark::Counter(examined, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// One search to its end: the call that starts it, then frames until it has raised its path.
// Reported: the longest of those (milliseconds, the median over the iterations and the worst),
// the number of frames and the examinations of the search.
void BM_SearchFrames(benchmark::State& state, int layout) {
  using Clock = std::chrono::steady_clock;
  Fixture& f = F(layout);
  AlgoManager& search = *f.board->search;
  std::vector<double> longest;
  int frames = 0;
  std::int32_t examined = 0;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    f.Tire();
    state.ResumeTiming();
    AlgoManager::CurrentLoopCount = 0;
    Clock::time_point t = Clock::now();
    search.MainLoop(true);
    double worst = ms(Clock::now() - t);
    frames = 1;
    while (AlgoManager::IsSearching() && frames < 100000) {
      t = Clock::now();
      // No game time passes: the check routines that a re-entry starts wait, the board stays.
      engine::Engine::Tick(0.0f);
      worst = std::max(worst, ms(Clock::now() - t));
      ++frames;
    }
    examined = AlgoManager::CurrentLoopCount;
    longest.push_back(worst);
  }
  std::sort(longest.begin(), longest.end());
  state.counters["longest_frame_ms"] = longest.empty() ? 0.0 : longest[longest.size() / 2];
  state.counters["worst_frame_ms"] = longest.empty() ? 0.0 : longest.back();
  state.counters["frames"] = frames;
  state.counters["examinations"] = examined;
}

// The machine may be shared: the fastest of the repetitions is the figure least disturbed by others.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }


void BM_FlatReference(benchmark::State& state, int layout) {
  Fixture& f = F(layout);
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
    for (int i = 0; i < static_cast<int>(std::size(kLayouts)); ++i)
      for (const char* stat : {"min", "median"}) {
        const Layout& l = kLayouts[i];
        auto ours = times_.find(std::string(Spread(i) ? "BM_SearchFrames/" : "BM_MainLoop/") + l.name + " " + stat);
        auto ref = times_.find(std::string("BM_FlatReference/") + l.name + " " + stat);
        if (ours != times_.end() && ref != times_.end() && ref->second > 0)
          std::printf("ratio ours / reference, %s (%s): %.2f\n", l.name, stat, ours->second / ref->second);
      }
  }

 private:
  std::map<std::string, double> times_;
};

// Both searches must find the same path on each board, or the comparison means nothing.
bool SamePath(int layout) {
  Fixture& f = F(layout);
  if (!f.tired.empty()) {
    // The flat search does not re-enter at the visit cap: nothing to compare with.
    std::printf("board %s: %d shelves x %d slots, %zu books at their visit cap; not compared with the reference\n",
                f.layout.name, f.layout.shelves, f.layout.capacity, f.tired.size());
    return true;
  }
  std::shared_ptr<Path> found;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) { found = std::move(p); });
  AlgoManager::CurrentLoopCount = 0;
  f.board->search->MainLoop(true);
  for (int frame = 0; AlgoManager::IsSearching() && frame < 100000; ++frame) engine::Engine::Tick();
  testsupport::flat::Search reference;
  testsupport::flat::Board board = f.snapshot.board;
  const auto expected = reference.Run(board);
  const bool same = found && f.snapshot.Moves(*found) == expected &&
                    AlgoManager::CurrentLoopCount == reference.examinations;
  std::printf("board %s: %d shelves x %d slots, %s neighbours; path of %zu moves, score %d; %d examinations, "
              "%lld of the selected colour; %lld neighbour scans, %lld with a candidate move; same path as the "
              "reference: %s\n",
              f.layout.name, f.layout.shelves, f.layout.capacity, f.layout.complete ? "complete" : "4 ring",
              expected.size(), found ? found->GetPathScore() : -1, AlgoManager::CurrentLoopCount,
              static_cast<long long>(reference.sameColour), static_cast<long long>(reference.scans),
              static_cast<long long>(reference.candidates), same ? "yes" : "NO");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int l = 0; l < static_cast<int>(std::size(kLayouts)); ++l) {
    if (!SamePath(l)) return 1;
    for (auto* fn : {Spread(l) ? &BM_SearchFrames : &BM_MainLoop, &BM_FlatReference}) {
      const char* kind = fn == &BM_MainLoop ? "BM_MainLoop/" : fn == &BM_SearchFrames ? "BM_SearchFrames/" : "BM_FlatReference/";
      const std::string name = kind + std::string(kLayouts[l].name);
      benchmark::RegisterBenchmark(name.c_str(), fn, l)
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(10)
          ->ComputeStatistics("min", Fastest);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
