#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "support/AllocationCounter.h"
#include "support/PathPlay.h"
#include "support/RestingLevel.h"
#include "tests/shell/ShellFixture.h"

namespace {

using Kind = testsupport::PathPlayFrames::Kind;

// The malloc calls of play, counted by the level benchmark's scripted finger after a few placements
// that fill the kept storage. A placement (the search, the first move, the pin, the holders' next
// contents) makes a few at most. A refill builds three nodes from the pools: cleared books, the
// slots of emptied nodes and the nodes themselves go back to their pools and come out again as new
// ones, so a refill that finds everything it needs there makes (almost) nothing. While the board
// still fills up, a pool may run dry and make an object; such a refill pays for that object alone.
// The books' pools are warmed with the colours the level plays: on levels of three or four colours
// no pool runs dry.
struct Case {
  int level;
  int measured;  // placements after the warm-up (fewer when the level ends first)
  double perPlacement;  // mean bound, where the level benchmark measures (level 2)
  bool everyRefillFromPools;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "level " << c.level; }

const Case kCases[] = {{2, 6, 4.0, true}, {5, 10, -1, true}, {15, 30, -1, false}, {20, 20, -1, false}};

constexpr std::size_t kPerReusedRefill = 20;
// What a pool pays for one object it has to make (a book with its parts and names: about 40).
constexpr std::size_t kPerMadeObject = 60;

class PlayAllocationTest : public shelltest::ShellTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PlayAllocationTest, PlacementsAndRefillsStayWithinTheirBounds) {
  const Case& c = GetParam();
  ASSERT_TRUE(testsupport::AllocationCounterSeesMalloc());
  ASSERT_TRUE(testsupport::StartLevelAtRest(c.level));
  testsupport::PlayPlacements(4);
  const testsupport::PathPlayFrames play = testsupport::PlayPlacements(c.measured);
  ASSERT_GE(play.Count(Kind::Placement), 6u) << "the level ended early";

  if (c.perPlacement >= 0) {
    const double mean =
        static_cast<double>(play.Total(Kind::Placement)) / static_cast<double>(play.Count(Kind::Placement));
    EXPECT_LE(mean, c.perPlacement) << play.Count(Kind::Placement) << " placements, the worst "
                                    << play.Max(Kind::Placement);
  }
  int reused = 0;
  for (std::size_t i = 0; i < play.frames.size(); ++i) {
    const auto& f = play.frames[i];
    if (f.kind != Kind::Refill) continue;
    if (f.made == 0) {
      ++reused;
      EXPECT_LE(f.allocations, kPerReusedRefill) << "refill frame " << i << ": everything came out of the pools";
    } else {
      EXPECT_FALSE(c.everyRefillFromPools) << "refill frame " << i << ": " << f.made << " objects made anew";
      EXPECT_LE(f.allocations, kPerReusedRefill + kPerMadeObject * static_cast<std::size_t>(f.made))
          << "refill frame " << i << ": " << f.made << " objects made anew";
    }
  }
  // The scenario must hold what it measures: refills built from the pools alone.
  EXPECT_GE(reused, 1) << play.Count(Kind::Refill) << " refills, every one of them made objects anew";
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayAllocationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
