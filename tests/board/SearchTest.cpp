#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/AlgoManager.h"
#include "board/NodeAnimationManager.h"
#include "board/SubPathScore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "support/BoardFixture.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

// Listens to the search's results the way the animation and the shelves do.
struct Recorder {
  Recorder() {
    subs.Add(AlgoManager::FoundPath, [this](std::shared_ptr<Path> p) { paths.push_back(std::move(p)); });
    subs.Add(NodeAnimationManager::AnimationEndedAction, [this] { ++ended; });
  }
  int NonEmpty() const {
    int n = 0;
    for (const auto& p : paths) n += p->GetSubPathList().empty() ? 0 : 1;
    return n;
  }
  std::vector<std::shared_ptr<Path>> paths;
  int ended = 0;
  engine::Subscriptions subs;
};

struct MoveView {
  NodeSlot* from;
  NodeSlot* target;
  int score;
};
std::vector<MoveView> Moves(const Path& path) {
  std::vector<MoveView> out;
  for (const SubPath& s : path.GetSubPathList()) out.push_back({s.fromSlot.Get(), s.targetSlot.Get(), s.subPathScore});
  return out;
}

class SearchTest : public testsupport::BoardTest {
 protected:
  AlgoManager& search() { return *board->search; }
};

TEST_F(SearchTest, ScoresOfAMoveIntoTheSelectedNode) {
  // A node with four red items and one empty slot, next to a node with one red item: the red item
  // comes over and makes a match (6); when another neighbour also holds red it scores 10.
  struct Case {
    bool secondRedNeighbour;
    int score;
  };
  for (const Case c : {Case{false, 6}, Case{true, 10}}) {
    SCOPED_TRACE(c.secondRedNeighbour);
    Recorder rec;
    Node* a = board->AddNode("RRRR.");
    Node* b = board->AddNode("R....");
    BoardBuilder::Link(a, b);
    Node* d = nullptr;
    if (c.secondRedNeighbour) {
      d = board->AddNode("R....");
      BoardBuilder::Link(a, d);
    }
    search().MainLoop(true);
    ASSERT_EQ(rec.paths.size(), 1u);
    const auto moves = Moves(*rec.paths[0]);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].score, c.score);
    EXPECT_EQ(moves[0].target, BoardBuilder::Slot(a, 4));
    // Of two equal candidates the later neighbour's wins.
    EXPECT_EQ(moves[0].from, BoardBuilder::Slot(c.secondRedNeighbour ? d : b, 0));
    for (Node* n : board->registry->allPlacedNodeList) engine::Destroy(n->gameObject());
    board->registry->allPlacedNodeList.clear();
  }
}

TEST_F(SearchTest, ScoreRules) {
  Node* judged = board->MakeNode("RRRRR.");
  Node* plain = board->MakeNode("RRR...");
  EXPECT_EQ(SubPathScore::CalculateScoreForTransfer(*judged), SubPathScore::FullMatchPoint);
  EXPECT_EQ(SubPathScore::CalculateScoreForTransfer(*plain), SubPathScore::TransferPoint);
  EXPECT_EQ(SubPathScore::CalculateScoreForTransfer(*judged, BoardBuilder::Slot(judged, 0)), 10);
  EXPECT_EQ(SubPathScore::CalculateScoreForTransfer(*plain, BoardBuilder::Slot(plain, 0)), 4);
  EXPECT_EQ(SubPathScore::CalculateScoreForTransfer(*plain, nullptr), 1);
}

TEST_F(SearchTest, EachNeighbourOffersItsFirstMatchingSlotOnly) {
  Recorder rec;
  Node* a = board->AddNode("R....");
  Node* b = board->AddNode("GRR..");
  BoardBuilder::SetNeighbours(a, {b});
  search().MainLoop(true);
  ASSERT_EQ(rec.paths.size(), 1u);
  const auto moves = Moves(*rec.paths[0]);
  // a's red takes b's first red (slot 1, not slot 2); the moved item, now a's slot 1, takes the
  // other one on its own turn.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].from, BoardBuilder::Slot(b, 1));
  EXPECT_EQ(moves[0].target, BoardBuilder::Slot(a, 1));
  EXPECT_EQ(moves[1].from, BoardBuilder::Slot(b, 2));
  EXPECT_EQ(moves[1].target, BoardBuilder::Slot(a, 2));
  // Examined per pass: G R for slot 0 (a match ends the scan), G . R for slot 1, all five for
  // slot 2; two passes (two registered nodes).
  EXPECT_EQ(AlgoManager::CurrentLoopCount, 2 * (2 + 3 + 5));
}

TEST_F(SearchTest, MovesGoTowardsTheSideWithRoom) {
  // The selected node is full: its item goes into the neighbour's first empty slot.
  Recorder rec;
  Node* a = board->AddNode("RB");
  Node* b = board->AddNode("Y.B.");
  BoardBuilder::SetNeighbours(a, {b});
  search().MainLoop(true);
  const auto moves = Moves(*rec.paths.at(0));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].from, BoardBuilder::Slot(a, 1));
  EXPECT_EQ(moves[0].target, BoardBuilder::Slot(b, 1));
  EXPECT_EQ(moves[0].score, SubPathScore::TransferPoint);
}

TEST_F(SearchTest, FullMatchedNodeNeitherSelectedNorNeighbour) {
  struct Case {
    const char* full;
    bool moves;
  };
  // Full with five blue: left alone. Full with four blue: gives one away.
  for (const Case c : {Case{"BBBBBR", false}, Case{"BBBBGR", true}}) {
    SCOPED_TRACE(c.full);
    Recorder rec;
    Node* a = board->AddNode(c.full);
    Node* b = board->AddNode("B.....");
    Node* d = board->AddNode("R.....");
    BoardBuilder::Link(a, b);
    BoardBuilder::Link(a, d);
    search().MainLoop(true);
    ASSERT_EQ(rec.paths.size(), 1u);
    const auto moves = Moves(*rec.paths[0]);
    EXPECT_EQ(moves.empty(), !c.moves);
    if (c.moves) {
      EXPECT_EQ(moves[0].from, BoardBuilder::Slot(a, 0));
    }
    for (Node* n : {a, b, d}) engine::Destroy(n->gameObject());
    board->registry->allPlacedNodeList.clear();
  }
}

TEST_F(SearchTest, NoSharedColourGivesAnEmptyPathThatIsStillRaised) {
  Recorder rec;
  Node* a = board->AddNode("RB..");
  Node* b = board->AddNode("GY..");
  BoardBuilder::Link(a, b);
  search().MainLoop(true);
  ASSERT_EQ(rec.paths.size(), 1u);
  ASSERT_NE(rec.paths[0], nullptr);
  EXPECT_TRUE(rec.paths[0]->GetSubPathList().empty());
  EXPECT_EQ(rec.paths[0]->GetPathScore(), 0);
  // Every neighbour slot examined counts, empty or not: per pass, each node's 2 filled slots look
  // at the other's 4 slots; two passes.
  EXPECT_EQ(AlgoManager::CurrentLoopCount, 2 * (2 * 4 + 2 * 4));
}

TEST_F(SearchTest, TheBoardIsRestoredAfterEveryPass) {
  Recorder rec;
  Node* a = board->AddNode("RRG.B.");
  Node* b = board->AddNode("GRB...");
  Node* c = board->AddNode("BBRG..");
  Node* d = board->AddNode("RRRRBG");
  BoardBuilder::Link(a, b);
  BoardBuilder::Link(b, c);
  BoardBuilder::Link(a, c);
  BoardBuilder::Link(c, d);
  const auto before = board->Snapshot();
  std::vector<std::vector<const NodeItem*>> atRaise;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](const std::shared_ptr<Path>&) { atRaise.push_back(board->Snapshot()); });
  search().MainLoop(true);
  ASSERT_EQ(atRaise.size(), 1u);
  EXPECT_EQ(atRaise[0], before);
  EXPECT_EQ(board->Snapshot(), before);
  EXPECT_GE(Moves(*rec.paths.at(0)).size(), 2u);
}

TEST_F(SearchTest, ThreeIdleResultsInARowEndTheAnimationOnce) {
  Recorder rec;
  Node* a = board->AddNode("RB..");
  Node* b = board->AddNode("GY..");
  BoardBuilder::Link(a, b);
  std::vector<int> endedAfterCall;
  for (int i = 0; i < 7; ++i) {
    AlgoManager::NodePlacedAction.Raise(false);
    endedAfterCall.push_back(rec.ended);
  }
  EXPECT_EQ(endedAfterCall, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(rec.paths.size(), 7u);
}

TEST_F(SearchTest, EachPlacementGetsAtMostTwoPlayedPaths) {
  Recorder rec;
  Node* a = board->AddNode("R...");
  Node* b = board->AddNode("R...");
  BoardBuilder::Link(a, b);
  // Nothing plays the paths here, so every pass finds moves.
  AlgoManager::NodePlacedAction.Raise(true);
  EXPECT_EQ(rec.NonEmpty(), 1);
  AlgoManager::NodePlacedAction.Raise(false);
  EXPECT_EQ(rec.NonEmpty(), 2);
  EXPECT_EQ(rec.ended, 0);
  std::vector<int> endedAfterCall;
  for (int i = 0; i < 6; ++i) {
    AlgoManager::NodePlacedAction.Raise(false);
    endedAfterCall.push_back(rec.ended);
  }
  // The budget is used: no pass, no path; every third call ends the animation.
  EXPECT_EQ(rec.paths.size(), 2u);
  EXPECT_EQ(endedAfterCall, (std::vector<int>{0, 0, 1, 1, 1, 2}));
  // A new placement searches again, with a fresh budget.
  AlgoManager::NodePlacedAction.Raise(true);
  AlgoManager::NodePlacedAction.Raise(false);
  AlgoManager::NodePlacedAction.Raise(false);
  EXPECT_EQ(rec.NonEmpty(), 4);
  EXPECT_EQ(rec.paths.size(), 4u);
}

TEST_F(SearchTest, IdleResultsBetweenPathsOfOnePlacement) {
  // A pass without moves does not use up the budget, and a pass with moves clears the idle count.
  Recorder rec;
  Node* a = board->AddNode("R...");
  Node* b = board->AddNode("G...");
  BoardBuilder::Link(a, b);
  search().MainLoop(true);
  search().MainLoop(false);
  EXPECT_EQ(rec.NonEmpty(), 0);
  BoardBuilder::Slot(b, 1)->AddItem(BoardBuilder::Item(a, 0));
  BoardBuilder::Slot(a, 0)->RemoveItem();  // now "...." and "GR.."
  Node* c = board->AddNode("R...");
  BoardBuilder::Link(b, c);
  search().MainLoop(false);
  EXPECT_EQ(rec.NonEmpty(), 1);
  search().MainLoop(false);
  EXPECT_EQ(rec.NonEmpty(), 2);
  EXPECT_EQ(rec.ended, 0);  // two idle results, then moves: the count started over
  EXPECT_EQ(rec.paths.size(), 4u);
}

TEST_F(SearchTest, NothingAtTheLoopCapOrWithoutNodes) {
  Recorder rec;
  search().MainLoop(true);  // empty registry
  EXPECT_TRUE(rec.paths.empty());
  Node* a = board->AddNode("R...");
  Node* b = board->AddNode("R...");
  BoardBuilder::Link(a, b);
  AlgoManager::CurrentLoopCount = AlgoManager::MaxLoopCount;
  for (int i = 0; i < 4; ++i) search().MainLoop(i == 0);
  EXPECT_TRUE(rec.paths.empty());
  EXPECT_EQ(rec.ended, 0);
  EXPECT_EQ(AlgoManager::CurrentLoopCount, AlgoManager::MaxLoopCount);
  AlgoManager::CurrentLoopCount = AlgoManager::MaxLoopCount - 1;
  search().MainLoop(false);
  EXPECT_EQ(rec.paths.size(), 1u);  // below the cap a pass runs, and is not cut short
  EXPECT_GT(AlgoManager::CurrentLoopCount, AlgoManager::MaxLoopCount);
}

TEST_F(SearchTest, DestroyedNodesAreSkipped) {
  Recorder rec;
  Node* a = board->AddNode("R...");
  Node* gone = board->AddNode("R...");
  Node* b = board->AddNode("B...");
  BoardBuilder::Link(a, gone);
  BoardBuilder::Link(a, b);
  engine::Destroy(gone->gameObject());
  RunFrames(1);
  search().MainLoop(true);
  ASSERT_EQ(rec.paths.size(), 1u);
  EXPECT_TRUE(rec.paths[0]->GetSubPathList().empty());
}

TEST_F(SearchTest, SubscribedOnlyWhileEnabledAndMatchCountOnFirstFrame) {
  Recorder rec;
  Node* a = board->AddNode("R...");
  Node* b = board->AddNode("R...");
  BoardBuilder::Link(a, b);
  search().SetEnabled(false);
  AlgoManager::NodePlacedAction.Raise(true);
  EXPECT_TRUE(rec.paths.empty());
  search().SetEnabled(true);
  AlgoManager::NodePlacedAction.Raise(true);
  EXPECT_EQ(rec.paths.size(), 1u);

  auto* go = engine::GameObject::Create("Search3", nullptr, false);
  go->AddComponentWith<AlgoManager>([](AlgoManager& m) { m.matchCount = 3; });
  go->SetActive(true);
  EXPECT_EQ(NodeHelper::MatchCount, 5);
  RunFrames(1);
  EXPECT_EQ(NodeHelper::MatchCount, 3);

  std::vector<std::string> errors;
  engine::Subscriptions logs;
  logs.Add(engine::Application::logMessageReceived,
           [&](const std::string& text, const engine::StackTrace&, engine::LogType type) {
             if (type == engine::LogType::Error) errors.push_back(text);
           });
  auto* bad = engine::GameObject::Create("SearchBad", nullptr, false);
  bad->AddComponentWith<AlgoManager>([](AlgoManager& m) { m.matchCount = 0; });
  bad->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(NodeHelper::MatchCount, 3);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SearchTest, BestPathAndBestCandidateTies) {
  struct Case {
    std::vector<std::vector<int>> paths;  // scores of each path's moves
    std::size_t best;
  };
  const Case cases[] = {
      {{{1}, {6}, {1, 1}}, 1},
      {{{6}, {3, 3}, {1}}, 1},  // ties go to the later path
      {{{}, {}, {}}, 2},        // all empty: the last
      {{{4}, {}}, 0},
  };
  Node* a = board->MakeNode("R.");
  NodeSlot* s0 = BoardBuilder::Slot(a, 0);
  NodeSlot* s1 = BoardBuilder::Slot(a, 1);
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<Path>> list;
    for (const auto& scores : c.paths) {
      auto p = std::make_shared<Path>();
      for (int s : scores) p->AddSubPathToList(SubPath(s0, s1, SubPathType::TransferToEmptySlot, s));
      list.push_back(p);
    }
    EXPECT_EQ(AlgoManager::GetBestPath(list), list[c.best]) << c.best;
  }
  Path candidates;
  for (int s : {4, 10, 6, 10, 1}) candidates.AddSubPathToList(SubPath(s0, s1, SubPathType::TransferToEmptySlot, s));
  EXPECT_EQ(AlgoManager::GetBestNeighbourLoopSubPath(candidates), &candidates.GetSubPathList()[3]);
  EXPECT_EQ(AlgoManager::GetBestNeighbourLoopSubPath(Path()), nullptr);
}

TEST_F(SearchTest, PathIgnoresUnsetSlotsAndItsOwnEntries) {
  Node* a = board->MakeNode("R..");
  NodeSlot* s0 = BoardBuilder::Slot(a, 0);
  NodeSlot* s1 = BoardBuilder::Slot(a, 1);
  Path path;
  path.AddSubPathToList(SubPath(s0, nullptr, SubPathType::TransferToEmptySlot, 5));
  path.AddSubPathToList(SubPath(nullptr, s1, SubPathType::TransferToEmptySlot, 5));
  EXPECT_TRUE(path.GetSubPathList().empty());
  path.AddSubPathToList(SubPath(s0, s1, SubPathType::TransferToEmptySlot, 4));
  path.AddSubPathToList(path.GetSubPathList()[0]);  // the very same move
  path.AddSubPathToList(SubPath(s0, s1, SubPathType::TransferToEmptySlot, 6));  // an equal one is another move
  EXPECT_EQ(path.GetSubPathList().size(), 2u);
  EXPECT_EQ(path.GetPathScore(), 10);
  // A move whose slot has gone reads as unset.
  SubPath stale(s0, BoardBuilder::Slot(a, 2), SubPathType::TransferToEmptySlot, 1);
  engine::Destroy(BoardBuilder::Slot(a, 2)->gameObject());
  path.AddSubPathToList(stale);
  EXPECT_EQ(path.GetSubPathList().size(), 2u);
}

TEST_F(SearchTest, ApplyAndReverseSteps) {
  Node* a = board->MakeNode("RB.");
  NodeSlot* s0 = BoardBuilder::Slot(a, 0);
  NodeSlot* s1 = BoardBuilder::Slot(a, 1);
  NodeSlot* s2 = BoardBuilder::Slot(a, 2);
  const SubPath toEmpty(s0, s2, SubPathType::TransferToEmptySlot, 1);
  EXPECT_TRUE(AlgoManager::ApplySubPathStep(toEmpty));
  EXPECT_EQ(BoardBuilder::Contents(a), ".BR");
  // Onto a full slot, or with nothing to move, a transfer would lose an item: not made.
  EXPECT_FALSE(AlgoManager::ApplySubPathStep(SubPath(s1, s2, SubPathType::TransferToEmptySlot, 1)));
  EXPECT_FALSE(AlgoManager::ApplySubPathStep(SubPath(s0, s1, SubPathType::TransferToEmptySlot, 1)));
  EXPECT_EQ(BoardBuilder::Contents(a), ".BR");
  const SubPath swap(s1, s2, SubPathType::Switch, 1);
  EXPECT_TRUE(AlgoManager::ApplySubPathStep(swap));
  EXPECT_EQ(BoardBuilder::Contents(a), ".RB");

  Path path;
  path.AddSubPathToList(toEmpty);
  path.AddSubPathToList(swap);
  AlgoManager::ReverseAllSelectedPath(path);  // last first: swap back, then the transfer
  EXPECT_EQ(BoardBuilder::Contents(a), "RB.");

  // A step whose target holds nothing is skipped (both targets are empty now); so is one whose
  // source has been refilled.
  AlgoManager::ReverseAllSelectedPath(path);
  EXPECT_EQ(BoardBuilder::Contents(a), "RB.");
  Node* b = board->MakeNode("GY");
  Path refilled;
  refilled.AddSubPathToList(SubPath(BoardBuilder::Slot(b, 0), BoardBuilder::Slot(b, 1), SubPathType::TransferToEmptySlot, 1));
  AlgoManager::ReverseAllSelectedPath(refilled);
  EXPECT_EQ(BoardBuilder::Contents(b), "GY");
}

TEST_F(SearchTest, VisitCapRunsAnInnerPassOnTheBoardAsTheOuterPassLeftIt) {
  Recorder rec;
  Node* a = board->AddNode("RR...");
  Node* b = board->AddNode("R....");
  Node* c = board->AddNode("G....");
  Node* d = board->AddNode("G....");
  BoardBuilder::Link(a, b);
  BoardBuilder::Link(c, d);
  NodeItem* tired = BoardBuilder::Item(d, 0);
  for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) tired->IncreaseVisitedCount();
  const auto before = board->Snapshot();

  // What the inner pass sees when it hands over its path.
  std::vector<std::string> seenByFirstRaise;
  std::vector<int> placedEvents;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](const std::shared_ptr<Path>&) {
    if (seenByFirstRaise.empty())
      for (Node* n : {a, b, c, d}) seenByFirstRaise.push_back(BoardBuilder::Contents(n));
  });
  subs.Add(AlgoManager::NodePlacedAction, [&](bool isNew) { placedEvents.push_back(isNew ? 1 : 0); });

  search().MainLoop(true);

  // The outer pass had moved b's red into a when c's green met the tired item: the inner pass ran
  // at once, on that board (its own moves undone before it raised its path).
  EXPECT_EQ(placedEvents, (std::vector<int>{0}));
  ASSERT_EQ(rec.paths.size(), 2u);
  EXPECT_EQ(seenByFirstRaise, (std::vector<std::string>{"RRR..", ".....", "G....", "G...."}));
  // The inner pass moved the greens (the cap was reset by asking) and nothing between a and b.
  const auto inner = Moves(*rec.paths[0]);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].from->GetParentNode(), d);
  EXPECT_EQ(inner[0].target->GetParentNode(), c);
  // Later outer passes no longer meet the cap and move the greens as well; ties go to the last.
  const auto outer = Moves(*rec.paths[1]);
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0].from, BoardBuilder::Slot(b, 0));
  EXPECT_EQ(outer[0].target, BoardBuilder::Slot(a, 2));
  EXPECT_EQ(outer[1].from, BoardBuilder::Slot(d, 0));
  EXPECT_EQ(outer[1].target, BoardBuilder::Slot(c, 1));
  EXPECT_EQ(board->Snapshot(), before);
  EXPECT_FALSE(tired->IsVisitedCountReachCap());
}

TEST_F(SearchTest, ItemAtItsVisitCapIsNotMovedInThatExamination) {
  struct Case {
    const char* tired;  // whose item has been moved five times
    std::size_t moves;
    std::size_t innerPaths;
  };
  const Case cases[] = {{"none", 1, 0}, {"selected", 0, 1}, {"neighbour", 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tired);
    Recorder rec;
    Node* c = board->AddNode("G....");
    Node* d = board->AddNode("G....");
    BoardBuilder::Link(c, d);
    NodeItem* tired = std::string(k.tired) == "selected" ? BoardBuilder::Item(c, 0)
                      : std::string(k.tired) == "neighbour" ? BoardBuilder::Item(d, 0)
                                                             : nullptr;
    for (int i = 0; tired && i < NodeItem::MaxVisitedCap; ++i) tired->IncreaseVisitedCount();
    Path path;
    const AlgoManager::NodeList nodes = board->registry->allPlacedNodeList;
    search().LoopNeighbourList(nodes, *c, *BoardBuilder::Slot(c, 0), 1, path);
    EXPECT_EQ(path.GetSubPathList().size(), k.moves);
    EXPECT_EQ(rec.paths.size(), k.innerPaths);
    if (tired) {
      EXPECT_FALSE(tired->IsVisitedCountReachCap());
    }
    AlgoManager::ReverseAllSelectedPath(path);
    for (Node* n : {c, d}) engine::Destroy(n->gameObject());
    board->registry->allPlacedNodeList.clear();
  }
}

TEST_F(SearchTest, InnerPassAtTheLoopCapRaisesNothing) {
  // The counter is shared, so a re-entry near the cap returns at once and the outer pass goes on.
  Recorder rec;
  Node* c = board->AddNode("G....");
  Node* d = board->AddNode("G....");
  BoardBuilder::Link(c, d);
  for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) BoardBuilder::Item(d, 0)->IncreaseVisitedCount();
  AlgoManager::CurrentLoopCount = AlgoManager::MaxLoopCount - 1;
  search().MainLoop(true);
  ASSERT_EQ(rec.paths.size(), 1u);
  EXPECT_EQ(Moves(*rec.paths[0]).size(), 1u);
}

}  // namespace
