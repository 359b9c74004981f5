/*
 * Checks the search that follows a seating on a small hex board: which moves it proposes, how they
 * score, which candidate path is picked and what reaches the board. Neighbours are seated with a
 * true last argument, which selects no path here; a node seated without it starts a search.
 * RunUntilRest lets the search and its chosen path finish. After that the candidates are read from
 * the search's pathList, the announced paths from the fixture's own list, and the outcome from the
 * slots. Three tests call the scoring, selection or apply step directly instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "hexsort/NodeHandler.h"
#include "HexFixture.h"

namespace hextest {
namespace {

namespace hex = Main::Scripts::CairnSortAlgorithm;

// On a 3 x 3 board, the middle cell (1,1) has its six neighbours in the order
// (2,2), (1,2), (2,1), (0,1), (0,2), (1,0).
class HexSearchTest : public HexTest {
 protected:
  void SetUp() override {
    HexTest::SetUp();
    Build({"###", "###", "###"});
    // Records each announced path, including an empty one, so the size of the list also tells how
    // many searches reached a selection.
    _subscriptions.Add(hex::Algorithm::PathSelectedAction, [this](std::shared_ptr<hex::Path> p) { selected.push_back(p); });
  }
  void TearDown() override {
    // The callback captures this fixture, so it is dropped before the base class takes the board
    // down.
    _subscriptions.Clear();
    HexTest::TearDown();
  }
  // Moves refer to node data, not to nodes, so the cell is looked up through the handler. Data
  // whose node is not found or has no cell gives "?", which keeps a failed comparison readable.
  static std::string Where(const hex::Scripts::Node::Data::NodeDataPtr& data) {
    auto* node = hex::Scripts::Node::Controller::NodeHandler::Instance()->GetNode(*data);
    if (!node || !node->cellHandler->GridCell()) return "?";
    const auto c = node->cellHandler->GridCell()->gridCoordinate;
    return std::to_string(c.x) + "," + std::to_string(c.y);
  }
  // "Red 1,2>1,1 t4" per move.
  static std::vector<std::string> Moves(const hex::Path& path) {
    std::vector<std::string> out;
    for (const auto& m : path.GetSubPathList())
      out.push_back(hex::Scripts::Item::Data::ItemTypeName(m->selectedItemData) + " " + Where(m->fromNodeData) + ">" +
                    Where(m->targetNodeData) + (m->isSwitch ? " s" : " t") + std::to_string(m->subPathScore));
    return out;
  }
  std::vector<std::shared_ptr<hex::Path>> selected;
  engine::Subscriptions _subscriptions;
};

// Three reds plus one leave the node pure with a slot free, which scores 4; the fifth red fills it
// with one colour and scores 5. The cell (1,2) is asked before (0,1) because it comes earlier in
// the neighbour order.
TEST_F(HexSearchTest, APureNodeWithRoomPullsItsColourFromEachNeighbourInTurn) {
  Seat(1, 2, {R, Y, Y}, true);
  Seat(0, 1, {R, P, P}, true);
  Seat(2, 2, {B, B, G}, true);  // no red: never asked
  Seat(1, 1, {R, R, R});
  RunUntilRest();
  ASSERT_FALSE(Search()->pathList.empty());
  // The seated node's own candidate comes first.
  EXPECT_EQ(Moves(*Search()->pathList.front()), (std::vector<std::string>{"Red 1,2>1,1 t4", "Red 0,1>1,1 t5"}));
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(SlotsAt(1, 1), "R R R R R");
  EXPECT_EQ(SlotsAt(1, 2), "Y Y . . .");  // dealt sorted: Y Y R
  EXPECT_EQ(SlotsAt(0, 1), "P P . . .");
  EXPECT_TRUE(Violations().empty()) << Violations().front();
}

// The neighbour has no free slot, so a red can enter only if something leaves: one of its three
// yellows comes back. Both nodes keep their item counts, three and five, and both stay mixed, so
// each half of the switch scores 2.
TEST_F(HexSearchTest, AMixedNodeSwitchesWithAFullNeighbourForItsLargestOtherColour) {
  Seat(1, 2, {Y, Y, Y, R, P}, true);  // full, shares only red
  Seat(1, 1, {R, B, G});
  RunUntilRest();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(Moves(*selected[0]), (std::vector<std::string>{"Red 1,1>1,2 s2", "Yellow 1,2>1,1 s2"}));
  EXPECT_EQ(SlotsAt(1, 1), "Y B G . .");
  EXPECT_EQ(SlotsAt(1, 2), "Y Y R R P");
  EXPECT_TRUE(Violations().empty()) << Violations().front();
}

// The neighbour holds two blues and two greens, so count alone would not decide what comes back.
// Blue is chosen because the node already has one.
TEST_F(HexSearchTest, ASwitchWithASharedOtherColourTradesForThatColourNotForALikeItem) {
  Seat(2, 2, {B, B, G, G, R}, true);  // full; shares red and blue with the node
  Seat(1, 1, {R, R, B});
  RunUntilRest();
  ASSERT_FALSE(Search()->pathList.empty());
  const auto moves = Moves(*Search()->pathList.front());
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[0], "Red 1,1>2,2 s2");
  EXPECT_EQ(moves[1], "Blue 2,2>1,1 s2");  // the node now holds blue twice, red once
}

// The cell (2,2) is first in the neighbour order, so the search has to pass over it to reach
// (1,2), which has two free slots. The 4 fits the seated node, left with two blues and room; the
// receiving neighbour is mixed, which would score 1.
TEST_F(HexSearchTest, AFullNeighbourOfOnlyTheExaminedColourIsSkippedForTheNextOne) {
  Seat(2, 2, {R, R, R, R, R}, true);  // full of red: nothing to exchange
  Seat(1, 2, {R, G, G}, true);
  Seat(1, 1, {B, B, R});
  RunUntilRest();
  ASSERT_FALSE(Search()->pathList.empty());
  const auto moves = Moves(*Search()->pathList.front());
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves[0], "Red 1,1>1,2 t4");
  EXPECT_EQ(SlotsAt(2, 2), "R R R R R");
}

TEST_F(HexSearchTest, RejectedCandidatesLeaveTheBoardAsTheSelectedPathMadeIt) {
  // The node's own path (the switch, 4) wins over its neighbour's (a transfer, 1); the neighbour's
  // candidate moved a red into the node on its copies, which must not reach the board.
  Seat(1, 2, {Y, Y, Y, R, P}, true);
  Seat(1, 1, {R, B, G});
  RunUntilRest();
  ASSERT_EQ(Search()->pathList.size(), 2u);
  EXPECT_EQ(Moves(*Search()->pathList[1]), (std::vector<std::string>{"Red 1,2>1,1 t1"}));
  // A red leaked from the rejected transfer would show here as a fourth item.
  EXPECT_EQ(SlotsAt(1, 1), "Y B G . .");
  EXPECT_EQ(SlotColours()[R], 2);  // both reds in the neighbour, none left in the node
}

// The two nodes share no colour, so neither search has a move to make. A list carried over from
// the first seating would hold two paths after the second. The empty path is still selected and
// announced, with score 0.
TEST_F(HexSearchTest, EachSeatingStartsFromNoCandidates) {
  Seat(0, 0, {R, G, B});
  RunUntilRest();
  EXPECT_EQ(Search()->pathList.size(), 1u);
  Seat(2, 2, {Y, Y, P});
  RunUntilRest();
  EXPECT_EQ(Search()->pathList.size(), 1u);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_TRUE(selected[1]->GetSubPathList().empty());
  EXPECT_EQ(selected[1]->GetPathScore(), 0);
}

// Two neighbours with a red give the search a second move to make, so the step count can be seen
// rising by one per Tick.
TEST_F(HexSearchTest, TheSearchMakesOneMovePerFrame) {
  Seat(1, 2, {R, Y, Y}, true);
  Seat(0, 1, {R, P, P}, true);
  Seat(1, 1, {R, R, R});
  const auto steps = Search()->LoopSteps();
  EXPECT_EQ(steps, 1);  // the first step runs at once, with its one move
  engine::Engine::Tick();
  EXPECT_EQ(Search()->LoopSteps(), 2);
}

// One colour filling the node scores 5, one colour with room 4, an empty node 3. Only a mixed node
// tells the two kinds of move apart: 1 after a transfer, 2 after a switch.
TEST_F(HexSearchTest, ScoresOfANodeAfterAMove) {
  const struct {
    std::vector<ItemType> slots;
    int transfer, switchScore;
  } cases[] = {
      {{R, R, R, R, R}, 5, 5}, {{R, R, R, N, N}, 4, 4}, {{N, N, N, N, N}, 3, 3}, {{R, B, N, N, N}, 1, 2},
  };
  for (const auto& c : cases) {
    hex::Scripts::Node::Data::NodeData d;
    d.InitNodeSlotData(c.slots);
    for (std::size_t k = 0; k < c.slots.size(); ++k) d.nodeSlotData->slots[k]->SetItemData(c.slots[k]);
    EXPECT_EQ(hex::SubPathScore::CalculateScoreForTransfer(d), c.transfer);
    EXPECT_EQ(hex::SubPathScore::CalculateScoreForSwitch(d), c.switchScore);
  }
}

TEST_F(HexSearchTest, SelectionTakesTheFirstOfTheHighestScores) {
  // Builds a path from scores alone. Nodes and slots stay null, since only the totals matter to
  // the choice.
  auto path = [](std::vector<int> scores) {
    auto p = std::make_shared<hex::Path>();
    for (int s : scores) p->AddSubPathToList(std::make_shared<hex::SubPath>(hex::SubPath{nullptr, nullptr, R, nullptr, s, false, nullptr}));
    return p;
  };
  hex::Algorithm* search = Search();
  // With no candidates at all the result is an empty path, not null, so callers can read it
  // without a check.
  EXPECT_TRUE(search->SelectHighestScorePath()->GetSubPathList().empty());
  // The totals of a, b and c are 4 + 1, 5 and 2 + 3, a three-way tie at 5, so list order decides.
  auto a = path({4, 1}), b = path({5}), c = path({2, 3}), empty = path({});
  search->pathList = {empty, a, b, c};
  EXPECT_EQ(search->SelectHighestScorePath(), a);
  search->pathList = {c, b, a};
  EXPECT_EQ(search->SelectHighestScorePath(), c);
  search->pathList = {empty};
  EXPECT_EQ(search->SelectHighestScorePath(), empty);
  // One move listed once, however often it is added.
  auto m = a->subPathList[0];
  a->AddSubPathToList(m);
  EXPECT_EQ(a->GetSubPathList().size(), 2u);
}

// Applying a path is all or nothing. The first move alone would fit, so carrying out moves one by
// one until a failure would leave the board half changed.
TEST_F(HexSearchTest, APathThatNoLongerFitsTheBoardIsRefusedWhole) {
  HexNode* from = Seat(0, 0, {R, G, B}, true);
  HexNode* to = Seat(0, 1, {G, G, B}, true);
  auto& fs = from->data->nodeSlotData->slots;
  auto& ts = to->data->nodeSlotData->slots;
  hex::Path path;
  path.AddSubPathToList(std::make_shared<hex::SubPath>(hex::SubPath{from->data, to->data, R, ts[3], 1, false, fs[0]}));
  // The second move takes a red that the first move's source no longer has.
  path.AddSubPathToList(std::make_shared<hex::SubPath>(hex::SubPath{from->data, to->data, R, ts[4], 1, false, fs[0]}));
  const std::string before = SlotsAt(0, 0) + " | " + SlotsAt(0, 1);
  EXPECT_EQ(Search()->ApplyToBoard(path), nullptr);
  EXPECT_EQ(SlotsAt(0, 0) + " | " + SlotsAt(0, 1), before);
  // With the second move gone the same first move goes through, which shows that it was not the
  // cause of the refusal.
  path.subPathList.pop_back();
  ASSERT_NE(Search()->ApplyToBoard(path), nullptr);
  // The emptied slot stays a gap: applying a path does not pack the items left behind.
  EXPECT_EQ(SlotsAt(0, 0), ". G B . .");
  EXPECT_EQ(SlotsAt(0, 1), "G G B R .");
}

// Checks that each line is present, not the order. Whole lines are compared, so the trailing space
// after "Node" counts. The values belong to the single transfer: three reds plus one score 4.
TEST_F(HexSearchTest, TheSearchWritesItsStagesToTheLog) {
  std::vector<std::string> lines;
  auto token = engine::Application::logMessageReceived.Add(
      [&](const std::string& text, const engine::StackTrace&, engine::LogType) { lines.push_back(text); });
  Seat(1, 2, {R, Y, Y}, true);
  Seat(1, 1, {R, R, R});
  RunUntilRest();
  // The callback writes to a local vector, so it must be removed before this test returns.
  engine::Application::logMessageReceived.Remove(token);
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  for (const char* s : {"Node On BOARD!", "ExecuteRoutine Start!", "StartPathRoutine Start!", "PathRoutine Start!",
                        "StartLoopRoutine Start!", "LoopSlotsRoutine Start!", "Transfer!", "LoopSlotsRoutine END!",
                        "Path Found!", "0 => From Node ", "0 => Target Node ", "0 => subPathScore Node = 4",
                        "0 => selectedItemData Node = Red", "0 => isSwitch Node = False"})
    EXPECT_TRUE(has(s)) << s;
}

}  // namespace
}  // namespace hextest
