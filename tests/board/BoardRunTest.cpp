// A whole board left running: nodes placed one after another on a grid of places, each placement
// followed by the search, the move animation and the nodes' checks until the board settles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"
#include "support/LiveBoard.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::LiveBoard;

constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kCapacity = 6;
constexpr int kColours = 4;
constexpr float kFrame = engine::Engine::kFixedStep;

struct SessionResult {
  std::vector<std::string> finalBoard;  // per place: the node's contents, or "-" when empty
  int placements = 0;
  int clears = 0;
  float clearedItems = 0;
  std::vector<std::string> problems;
};

// The board at rest: no path playing and no clear or destruction for 3 s, held for as long again
// (a periodic pass that finds moves would break it). False when it does not settle within `limit`.
bool Settle(float limit) {
  const int frames = static_cast<int>(limit / kFrame);
  int quiet = 0;
  for (int i = 0; i < frames; ++i) {
    engine::Engine::Tick();
    const bool rest = NodeAnimationManager::IsTotalAnimationEnded && NodeAnimationManager::IsAllNodeAnimationEnded;
    quiet = rest ? quiet + 1 : 0;
    if (quiet >= static_cast<int>(3.0f / kFrame)) return true;
  }
  return false;
}

SessionResult RunSession(unsigned seed, int maxPlacements) {
  engine::Engine::Reset();
  testsupport::ResetBoardStatics();
  engine::Random::InitState(seed);
  SessionResult result;
  {
    LiveBoard board;
    engine::Subscriptions subs;
    subs.Add(Node::DestroyAction, [&](glm::vec3, NodeItemType, float count) {
      ++result.clears;
      result.clearedItems += count;
    });
    std::vector<engine::Ref<Node>> places(kColumns * kRows);
    const auto position = [](int p) { return glm::vec3(2.0f * (p % kColumns), 0.0f, 2.0f * (p / kColumns)); };
    const auto neighboursOf = [&](int p) {
      std::vector<Node*> out;
      const int x = p % kColumns, z = p / kColumns;
      const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], nz = z + dz[k];
        if (nx < 0 || nx >= kColumns || nz < 0 || nz >= kRows) continue;
        if (Node* n = places[nz * kColumns + nx].Get()) out.push_back(n);
      }
      return out;
    };

    for (int placement = 0; placement < maxPlacements; ++placement) {
      std::vector<int> free;
      for (int p = 0; p < kColumns * kRows; ++p)
        if (!places[p]) free.push_back(p);
      if (free.empty()) break;
      const int p = free[engine::Random::Range(0, static_cast<int>(free.size()))];
      // A node of 2 to 5 items of up to four colours, padded with empty slots to the capacity.
      const int count = engine::Random::Range(2, 6);
      std::string slots;
      for (int i = 0; i < kCapacity; ++i)
        slots += i < count ? "RBGY"[engine::Random::Range(0, kColours)] : '.';
      Node* node = board.MakeNode(slots, position(p));
      places[p] = node;
      LiveBoard::Place(node, neighboursOf(p));
      ++result.placements;
      if (!Settle(60.0f)) {
        result.problems.push_back("placement " + std::to_string(placement) + " did not settle");
        break;
      }
      for (const std::string& d : board.Disagreements(false))
        result.problems.push_back("placement " + std::to_string(placement) + ": " + d);
    }
    // One more second for the periodic sweep; then no stray item may be left.
    engine::Engine::RunFor(1.0f);
    for (const std::string& d : board.Disagreements(true)) result.problems.push_back("after the sweep: " + d);
    for (const auto& ref : places) result.finalBoard.push_back(ref ? LiveBoard::Contents(ref.Get()) : "-");
    // Every node left holds fewer than MatchCount of each colour (its clears have run).
    for (const auto& ref : places) {
      if (!ref) continue;
      if (NodeHelper::IsItAnyMatchBool(*ref.Get()))
        result.problems.push_back("an uncleared match in " + LiveBoard::Contents(ref.Get()));
    }
  }
  engine::Engine::Reset();
  testsupport::ResetBoardStatics();
  return result;
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

class BoardRunTest : public testsupport::HeadlessTest {};

TEST_F(BoardRunTest, PlacementsSettleAndTheModelAndTheSceneAgree) {
  const SessionResult r = RunSession(20261223u, 30);
  EXPECT_TRUE(r.problems.empty()) << Join(r.problems);
  EXPECT_GE(r.placements, 8);
  EXPECT_GT(r.clears, 0) << "a session this long clears something\n" << Join(r.finalBoard);
}

TEST_F(BoardRunTest, TheSameSeedGivesTheSameFinalBoard) {
  for (unsigned seed : {1u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    const SessionResult a = RunSession(seed, 20);
    const SessionResult b = RunSession(seed, 20);
    EXPECT_TRUE(a.problems.empty()) << Join(a.problems);
    EXPECT_EQ(a.finalBoard, b.finalBoard);
    EXPECT_EQ(a.placements, b.placements);
    EXPECT_EQ(a.clears, b.clears);
    EXPECT_EQ(a.clearedItems, b.clearedItems);
  }
}

}  // namespace
