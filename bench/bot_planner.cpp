// The planner bot's choice of one placement (BotPlanner): every waiting node on every free shelf,
// each on a copy of the board after its auto-sort, with the best placements of the other waiting
// nodes after it counted in.
// The budget is one frame, about 16 ms.
//
// Boards: the game's largest layout (15 shelves in rows of three, each shelf a neighbour of those
// beside, above and below it, the top row locked), filled to a share of its open shelves with nodes
// of two to five items in four colours, three waiting nodes of two to five items. Drawn from a
// fixed seed; the figure is the mean over 64 such boards per fill, and worst_cpu_ms the slowest of
// them in processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <vector>

#include "content/scenes/BotPlanner.h"

namespace {

struct Draw {
  std::uint64_t state;
  int Below(int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  }
};

std::vector<std::int8_t> Items(Draw& d) {
  std::vector<std::int8_t> items(static_cast<std::size_t>(2 + d.Below(4)));
  for (auto& c : items) c = static_cast<std::int8_t>(1 + d.Below(4));
  return items;
}

struct Case {
  content::PlanBoard board;
  std::vector<std::vector<std::int8_t>> waiting;
};

Case MakeCase(Draw& d, int filledPercent) {
  Case c;
  constexpr int kRows = 5, kCols = 3;
  for (int r = 0; r < kRows; ++r)
    for (int col = 0; col < kCols; ++col) {
      content::PlanShelf s;
      s.capacity = col == 1 ? 7 : 6;
      s.locked = r == kRows - 1;
      s.lockScore = 9.0f * static_cast<float>(col + 1);
      for (auto [dr, dc] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
        const int rr = r + dr, cc = col + dc;
        if (rr >= 0 && rr < kRows && cc >= 0 && cc < kCols) s.neighbours.push_back(rr * kCols + cc);
      }
      c.board.shelves.push_back(s);
    }
  c.board.goal = 60;
  for (std::size_t i = 0; i < c.board.shelves.size(); ++i) {
    content::PlanShelf& s = c.board.shelves[i];
    if (s.locked || d.Below(100) >= filledPercent) continue;
    content::PlanNode n;
    n.shelf = static_cast<int>(i);
    n.slots = Items(d);
    n.slots.resize(static_cast<std::size_t>(s.capacity), 0);
    s.node = static_cast<int>(c.board.nodes.size());
    c.board.nodes.push_back(n);
  }
  content::RefreshNeighbours(c.board);
  for (int w = 0; w < 3; ++w) c.waiting.push_back(Items(d));
  return c;
}

void BM_PlanPlacement(benchmark::State& state) {
  Draw d{42};
  std::vector<Case> cases;
  for (int i = 0; i < 64; ++i) cases.push_back(MakeCase(d, static_cast<int>(state.range(0))));
  // The slowest of the boards in processor time, the best of five tries each (the frame budget is
  // about the worst placement; processor time, so that a busy machine does not count).
  double worst = 0;
  for (const Case& c : cases) {
    double best = 1e9;
    for (int t = 0; t < 5; ++t) {
      const std::clock_t t0 = std::clock();
      benchmark::DoNotOptimize(content::PlanPlacement(c.board, c.waiting));
      best = std::min(best, 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
    }
    worst = std::max(worst, best);
  }
  state.counters["worst_cpu_ms"] = worst;
  std::size_t k = 0;
  for (auto _ : state) {
    const Case& c = cases[k++ % cases.size()];
    benchmark::DoNotOptimize(content::PlanPlacement(c.board, c.waiting));
  }
  state.SetLabel(std::to_string(state.range(0)) + "% of the open shelves filled");
}
BENCHMARK(BM_PlanPlacement)->Arg(25)->Arg(50)->Arg(75)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
