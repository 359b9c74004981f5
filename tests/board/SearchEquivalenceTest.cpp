#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/AlgoManager.h"
#include "board/NodeAnimationManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/BoardFixture.h"
#include "support/FlatBoardSearch.h"

namespace testsupport::flat {
inline void PrintTo(const Move& m, std::ostream* os) { *os << m.from << "->" << m.target << ":" << m.score; }
}  // namespace testsupport::flat

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

// Random boards: up to 12 nodes of 1 to 10 slots, 1 to 6 colours (now and then a colourless
// item), sparse to complete neighbour lists in random order, visit counts below the cap, match
// counts 3 to 5, and now and then a destroyed item, a destroyed node or a node left unregistered.
struct RandomBoard {
  std::unique_ptr<BoardBuilder> builder;
  // Starting visit count of each item, zero included, kept here to be passed on to the flat
  // snapshot.
  std::unordered_map<const NodeItem*, int> visits;
};

// The sizes of a random board. The defaults are the small boards of the first test; large boards
// (a lab's) get a few neighbours each rather than a share of all the others.
struct Shape {
  int maxNodes = 12;
  int maxCapacity = 10;
  int maxVisits = NodeItem::MaxVisitedCap - 1;  // at the cap, a book makes the search re-enter
  int maxNeighbours = 0;                        // 0: each other node with the board's density
  double wideNode = 0.0;                        // chance of a node of up to 64 slots
  double tiredShare = 0.0;                      // set: the chance of a book at its cap, the others below
};

RandomBoard MakeRandomBoard(std::mt19937& rng, const Shape& shape = {}) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  RandomBoard rb;
  rb.builder = std::make_unique<BoardBuilder>();
  NodeHelper::MatchCount = uniform(3, 5);
  const int nodeCount = uniform(1, shape.maxNodes);
  const int colours = uniform(1, 6);
  const double fill = uniform(30, 90) / 100.0;
  const double density = uniform(20, 100) / 100.0;
  const char letters[] = "NRBGYPO";
  std::vector<Node*> nodes;
  for (int i = 0; i < nodeCount; ++i) {
    std::string slots;
    const int capacity = shape.wideNode > 0.0 && chance(shape.wideNode) ? uniform(shape.maxCapacity, 64)
                                                                          : uniform(1, shape.maxCapacity);
    for (int s = 0; s < capacity; ++s)
      slots += chance(fill) ? letters[chance(0.03) ? 0 : uniform(1, colours)] : '.';
    nodes.push_back(rb.builder->MakeNode(slots));
  }
  for (Node* node : nodes) {
    std::vector<Node*> neighbours;
    if (shape.maxNeighbours > 0) {
      for (int k = uniform(0, shape.maxNeighbours); k > 0 && nodeCount > 1; --k) {
        Node* other = nodes[static_cast<std::size_t>(uniform(0, nodeCount - 1))];
        if (other != node) neighbours.push_back(other);
      }
    } else {
      for (Node* other : nodes)
        if (other != node && chance(density)) neighbours.push_back(other);
    }
    std::shuffle(neighbours.begin(), neighbours.end(), rng);
    BoardBuilder::SetNeighbours(node, neighbours);
    for (std::size_t s = 0; s < node->nodeSlots.size(); ++s)
      if (NodeItem* item = BoardBuilder::Item(node, s)) {
        const int v = shape.tiredShare <= 0.0      ? uniform(0, shape.maxVisits)
                      : chance(shape.tiredShare) ? NodeItem::MaxVisitedCap
                                                 : uniform(0, NodeItem::MaxVisitedCap - 1);
        for (int k = 0; k < v; ++k) item->IncreaseVisitedCount();
        rb.visits[item] = v;
      }
  }
  std::vector<Node*> order = nodes;
  std::shuffle(order.begin(), order.end(), rng);
  for (Node* node : order)
    if (!chance(0.08)) rb.builder->Register(node);
  for (Node* node : nodes) {
    if (chance(0.05)) {
      engine::Destroy(node->gameObject());
      continue;
    }
    for (std::size_t s = 0; s < node->nodeSlots.size(); ++s)
      if (NodeItem* item = BoardBuilder::Item(node, s); item && chance(0.04)) engine::Destroy(item->gameObject());
  }
  return rb;
}

class SearchEquivalenceTest : public testsupport::BoardTest {};

// One random board searched by the game in one call and by the flat reference: the same path and
// the same count of examinations, the board untouched meanwhile. `moves` is the reference's number
// of moves, or -1 for a board without a placed node (nothing may be found there).
void ExpectTheFlatSearchsPath(std::mt19937& rng, const Shape& shape, testsupport::flat::Search& reference,
                              int& moves) {
  moves = -1;
  engine::Engine::Reset();
  testsupport::ResetBoardStatics();
  RandomBoard rb = MakeRandomBoard(rng, shape);
  BoardBuilder& b = *rb.builder;

  testsupport::flat::Snapshot snap = testsupport::flat::FromObjects(b, rb.visits);
  const std::vector<testsupport::flat::Move> expected = reference.Run(snap.board);
  ASSERT_FALSE(reference.reachedVisitCap);

  std::vector<std::shared_ptr<Path>> found;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) { found.push_back(std::move(p)); });
  const auto before = b.Snapshot();
  AlgoManager::CurrentLoopCount = 0;
  AlgoManager::NodePlacedAction.Raise(true);

  EXPECT_FALSE(AlgoManager::IsSearching());
  EXPECT_EQ(b.Snapshot(), before);
  if (b.registry->allPlacedNodeList.empty()) {
    EXPECT_TRUE(found.empty());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(snap.Moves(*found[0]), expected);
  EXPECT_EQ(AlgoManager::CurrentLoopCount, reference.examinations);
  moves = static_cast<int>(expected.size());
}

TEST_F(SearchEquivalenceTest, SameBestPathAsTheFlatSearchOnRandomBoards) {
  std::mt19937 rng(20261223u);
  testsupport::flat::Search reference;
  constexpr int kBoards = 2000;
  int withMoves = 0, moves = 0, emptyRegistry = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    int n = 0;
    ExpectTheFlatSearchsPath(rng, Shape{}, reference, n);
    if (HasFailure()) break;
    if (n < 0) {
      ++emptyRegistry;
      continue;
    }
    withMoves += n > 0 ? 1 : 0;
    moves += n;
  }
  // The boards must exercise the search, not just agree on doing nothing.
  EXPECT_GT(withMoves, kBoards / 2);
  EXPECT_GT(moves, 3 * kBoards);
  EXPECT_LT(emptyRegistry, kBoards / 10);
}

// What one search did, told by slot and item numbers so that two builds of one board compare.
struct SearchRecord {
  std::vector<std::vector<testsupport::flat::Move>> paths;  // every FoundPath, inner passes' included
  int examinations = 0;
  int reentries = 0;  // NodePlacedAction(false) raised by the search itself
  int innerPaths = 0; // paths raised by the searches re-entered (those at the loop cap raise none)
  int ended = 0;      // AnimationEndedAction
  std::vector<int> board;   // per slot: the item it holds at the end (its number), -1 when empty
  std::vector<int> visits;  // per item: its visit count at the end
  bool operator==(const SearchRecord&) const = default;
};

// How a search is run besides its board.
struct SearchSetup {
  // A work budget: the mirror's search may go on over frames; they run without game time passing,
  // so that nothing but the search moves (the check routines it starts at the visit cap wait half
  // a second).
  std::int32_t budget = 0;
  std::int32_t startCount = 0;  // CurrentLoopCount when it starts
  // What else a re-entry does to the board (a listener of its event, after the inner search):
  // called with the board and the re-entry's number, from 1.
  std::function<void(BoardBuilder&, int)> onReentry;
};

// One search from `seed`: on the objects alone, or on the mirror.
SearchRecord SearchOnce(std::uint32_t seed, const Shape& shape, bool mirror, const SearchSetup& setup = {},
                        int* frames = nullptr) {
  const auto& onReentry = setup.onReentry;
  engine::Engine::Reset();
  testsupport::ResetBoardStatics();
  std::mt19937 rng(seed);
  RandomBoard rb = MakeRandomBoard(rng, shape);
  BoardBuilder& b = *rb.builder;
  b.search->useSearchKernel = mirror;
  b.search->searchWorkPerFrame = setup.budget;
  b.search->matchCount = NodeHelper::MatchCount;  // what its first frame sets
  const testsupport::flat::Snapshot snap = testsupport::flat::FromObjects(b, rb.visits);
  std::vector<const NodeItem*> items;
  for (const auto& node : b.nodes)
    if (node)
      for (const auto& slot : node->nodeSlots)
        if (slot && slot->GetItem()) items.push_back(slot->GetItem());

  SearchRecord r;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) {
    r.paths.push_back(snap.Moves(*p));
    r.innerPaths += AlgoManager::IsSearching() ? 1 : 0;
  });
  subs.Add(AlgoManager::NodePlacedAction, [&](bool isNew) {
    if (isNew) return;
    ++r.reentries;
    if (onReentry) onReentry(b, r.reentries);
  });
  subs.Add(NodeAnimationManager::AnimationEndedAction, [&] { ++r.ended; });
  const auto before = b.Snapshot();
  AlgoManager::CurrentLoopCount = setup.startCount;
  b.search->MainLoop(true);
  int f = 0;
  for (; AlgoManager::IsSearching() && f < 10000; ++f) {
    // Between frames the board is the one searched: the search's trials are all undone.
    if (!onReentry) {
      EXPECT_EQ(b.Snapshot(), before);
    }
    engine::Engine::Tick(0.0f);
  }
  if (!onReentry) {
    EXPECT_EQ(b.Snapshot(), before);
  }
  EXPECT_FALSE(AlgoManager::IsSearching());
  if (frames) *frames = f;
  r.examinations = AlgoManager::CurrentLoopCount;
  for (const NodeItem* item : b.Snapshot()) {
    const auto it = std::find(items.begin(), items.end(), item);
    r.board.push_back(item && it != items.end() ? static_cast<int>(it - items.begin()) : -1);
  }
  for (const NodeItem* item : items) r.visits.push_back(item->VisitedCount());
  return r;
}

void ExpectSameSearch(const SearchRecord& mirror, const SearchRecord& objects) {
  EXPECT_EQ(mirror.paths, objects.paths);
  EXPECT_EQ(mirror.examinations, objects.examinations);
  EXPECT_EQ(mirror.reentries, objects.reentries);
  EXPECT_EQ(mirror.innerPaths, objects.innerPaths);
  EXPECT_EQ(mirror.ended, objects.ended);
  EXPECT_EQ(mirror.board, objects.board);
  EXPECT_EQ(mirror.visits, objects.visits);
}

TEST_F(SearchEquivalenceTest, TheMirrorAndTheObjectsAgreeWhereBooksAtTheirVisitCapReenterTheSearch) {
  // Visit counts up to the cap: a pass that meets a tired book re-enters the search, on the objects.
  // The mirror must leave everything as the objects alone do: every path raised (the inner ones
  // too), the examinations, the re-entries, the board and every book's count. Searched in one call.
  Shape shape;
  shape.maxVisits = NodeItem::MaxVisitedCap;
  constexpr int kBoards = 400;
  int reentered = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    const auto seed = 7000u + static_cast<std::uint32_t>(round);
    const SearchRecord objects = SearchOnce(seed, shape, false);
    int frames = 0;
    const SearchRecord mirror = SearchOnce(seed, shape, true, {.budget = 50000}, &frames);
    EXPECT_EQ(frames, 0) << "a small board is searched in one call";
    ExpectSameSearch(mirror, objects);
    if (HasFailure()) break;
    reentered += objects.reentries > 0 ? 1 : 0;
  }
  EXPECT_GT(reentered, kBoards / 4);
}

TEST_F(SearchEquivalenceTest, LargeBoardsWithTiredBooksSearchedOverFramesAgreeWithTheObjects) {
  // Boards of up to 40 nodes (now and then one of up to 64 slots), a few neighbours each, books up
  // to their visit cap, and a small work budget: the passes that run on the objects spread the
  // search over frames. It must end as the objects' search in one call does.
  Shape shape;
  shape.maxNodes = 40;
  shape.maxCapacity = 12;
  shape.maxNeighbours = 6;
  shape.wideNode = 0.05;
  shape.maxVisits = NodeItem::MaxVisitedCap;
  constexpr int kBoards = 50;
  int spread = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    const auto seed = 9100u + static_cast<std::uint32_t>(round);
    const SearchRecord objects = SearchOnce(seed, shape, false);
    int frames = 0;
    const SearchRecord mirror = SearchOnce(seed, shape, true, {.budget = 1 + static_cast<std::int32_t>(round % 7) * 40}, &frames);
    ExpectSameSearch(mirror, objects);
    if (HasFailure()) break;
    spread += frames > 0 ? 1 : 0;
  }
  EXPECT_GT(spread, kBoards / 3);
}

TEST_F(SearchEquivalenceTest, NestedReentriesUpToTheLoopCapAgreeWithTheObjects) {
  // Boards of up to 50 shelves, a few neighbours each, many books at their cap, searches starting
  // below the loop cap. A pass meets one tired book after another: each re-enters a search on the
  // pass's trial board, whose pass meets the next, nesting until the examinations reach the cap;
  // from there a re-entry returns at once and the pass goes on, meeting more. The mirror takes the
  // passes on after each meeting and must leave everything as the objects alone do.
  Shape shape;
  shape.maxNodes = 50;
  shape.maxCapacity = 10;
  shape.maxNeighbours = 4;
  shape.tiredShare = 0.3;
  constexpr int kBoards = 60;
  int capped = 0, several = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    const auto seed = 31000u + static_cast<std::uint32_t>(round);
    const SearchSetup setup{.startCount = AlgoManager::MaxLoopCount - 1 - (round % 10) * 2000};
    const SearchRecord objects = SearchOnce(seed, shape, false, setup);
    const SearchRecord mirror = SearchOnce(seed, shape, true, setup);
    ExpectSameSearch(mirror, objects);
    if (HasFailure()) break;
    // Re-entries that searched nothing came at the loop cap; several of them mean passes that went
    // on after a meeting and met another.
    capped += objects.reentries > objects.innerPaths && objects.innerPaths > 0 ? 1 : 0;
    several += objects.reentries - objects.innerPaths > 3 ? 1 : 0;
  }
  EXPECT_GT(capped, kBoards / 3);
  EXPECT_GT(several, kBoards / 4);
}

TEST_F(SearchEquivalenceTest, AReentryThatChangesTheBoardIsFollowedAsOnTheObjects) {
  // What runs at a re-entry may change more than visit counts. The pass must go on over the board
  // as it is then, as the objects' pass does: on a mirror built again, or on the objects where the
  // mirror cannot model the board.
  auto alive = [](BoardBuilder& b, int pick) -> Node* {
    const int n = static_cast<int>(b.nodes.size());
    for (int k = 0; k < n; ++k)
      if (Node* node = b.nodes[static_cast<std::size_t>((pick + k) % n)].Get()) return node;
    return nullptr;
  };
  // A full slot of one node and an empty one of another, from `pick` on.
  auto slots = [&](BoardBuilder& b, int pick, NodeSlot*& from, NodeSlot*& target) {
    from = target = nullptr;
    const int n = static_cast<int>(b.nodes.size());
    for (int k = 0; k < n && !(from && target); ++k) {
      Node* node = b.nodes[static_cast<std::size_t>((pick + k) % n)].Get();
      if (!node) continue;
      for (const auto& slot : node->nodeSlots) {
        if (!slot) continue;
        if (!from && slot->isFull()) from = slot.Get();
        else if (!target && !slot->isFull() && (!from || from->GetParentNode() != node)) target = slot.Get();
      }
    }
    return from && target;
  };
  struct Case {
    const char* name;
    std::function<void(BoardBuilder&, int)> change;
  };
  const Case cases[] = {
      {"a neighbour list turned",
       [&](BoardBuilder& b, int r) {
         if (Node* node = alive(b, r * 7); node && node->neighbourNodeList.size() > 1)
           std::rotate(node->neighbourNodeList.begin(), node->neighbourNodeList.begin() + 1,
                       node->neighbourNodeList.end());
       }},
      {"a neighbour list grown",
       [&](BoardBuilder& b, int r) {
         Node* node = alive(b, r * 13);
         Node* other = alive(b, r * 13 + 1);
         if (node && other) node->neighbourNodeList.emplace_back(other);
       }},
      {"a neighbour list cut",
       [&](BoardBuilder& b, int r) {
         if (Node* node = alive(b, r * 5); node && !node->neighbourNodeList.empty()) node->neighbourNodeList.pop_back();
       }},
      {"a book moved for real",
       [&](BoardBuilder& b, int r) {
         NodeSlot *from, *target;
         if (slots(b, r * 3, from, target)) NodeHelper::TransferNodeSlotNodeItem(from, target);
       }},
      {"a book moved unseen",
       [&](BoardBuilder& b, int r) {
         NodeSlot *from, *target;
         if (!slots(b, r * 3, from, target)) return;
         target->ChangeItem(from->GetItem());
         from->RemoveItem();
       }},
      {"a shelf too wide for the mirror joins",
       [&](BoardBuilder& b, int r) {
         if (Node* node = alive(b, r * 11))
           node->neighbourNodeList.emplace_back(b.MakeNode("RB" + std::string(68, '.')));
       }},
  };
  Shape shape;
  shape.maxNodes = 30;
  shape.maxCapacity = 10;
  shape.maxNeighbours = 5;
  shape.tiredShare = 0.3;
  constexpr int kBoards = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int changed = 0;
    // Every third re-entry changes the board.
    const auto every = [&](BoardBuilder& b, int r) {
      if (r % 3 != 0) return;
      c.change(b, r);
      ++changed;
    };
    for (int round = 0; round < kBoards; ++round) {
      SCOPED_TRACE("board " + std::to_string(round));
      const auto seed = 52000u + static_cast<std::uint32_t>(round);
      const SearchSetup setup{.startCount = AlgoManager::MaxLoopCount - 1 - (round % 5) * 4000, .onReentry = every};
      const SearchRecord objects = SearchOnce(seed, shape, false, setup);
      const SearchRecord mirror = SearchOnce(seed, shape, true, setup);
      ExpectSameSearch(mirror, objects);
      if (HasFailure()) return;
    }
    EXPECT_GT(changed, 2 * kBoards);  // both searches count: a board changes once or more
  }
}

TEST_F(SearchEquivalenceTest, AMoveFoundBeforeAReentryIsDroppedWhenTheSelectedShelfIsThenFullAndMatched) {
  // The first shelf's first book can go to A's room; then B's tired book re-enters the search,
  // and meanwhile a listener swaps the shelf's odd book for a red one unseen: the shelf is full
  // and matched, B's next red slot decides for no move, and the loop's move is dropped, as the
  // objects' loop drops it (its last decision was none).
  std::vector<std::vector<std::vector<testsupport::flat::Move>>> results;
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirror" : "objects");
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    BoardBuilder b;
    b.search->useSearchKernel = mirror;
    Node* shelf = b.AddNode("RRRRG");
    Node* a = b.AddNode("R....");
    Node* tired = b.AddNode("RR...");
    Node* spare = b.MakeNode("R");
    BoardBuilder::SetNeighbours(shelf, {a, tired});
    BoardBuilder::SetNeighbours(a, {shelf});
    BoardBuilder::SetNeighbours(tired, {shelf});
    for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) BoardBuilder::Item(tired, 0)->IncreaseVisitedCount();
    const testsupport::flat::Snapshot snap = testsupport::flat::FromObjects(b);
    std::vector<std::vector<testsupport::flat::Move>> paths;
    int reentries = 0;
    engine::Subscriptions subs;
    subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) { paths.push_back(snap.Moves(*p)); });
    subs.Add(AlgoManager::NodePlacedAction, [&](bool isNew) {
      if (isNew || ++reentries != 1) return;
      NodeSlot* odd = BoardBuilder::Slot(shelf, 4);
      NodeSlot* red = BoardBuilder::Slot(spare, 0);
      NodeItem* green = odd->GetItem();
      odd->ChangeItem(red->GetItem());
      red->ChangeItem(green);
    });
    AlgoManager::CurrentLoopCount = 0;
    b.search->MainLoop(true);
    ASSERT_EQ(reentries, 1);
    // The outer search's path (the last) does not take the shelf's first book to A: the shelf is
    // matched from the re-entry on. The inner search, before the swap, does.
    const std::int32_t first = snap.slotIndex.at(BoardBuilder::Slot(shelf, 0));
    const std::int32_t room = snap.slotIndex.at(BoardBuilder::Slot(a, 1));
    auto takesItThere = [&](const std::vector<testsupport::flat::Move>& path) {
      return std::any_of(path.begin(), path.end(), [&](const auto& m) { return m.from == first && m.target == room; });
    };
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(takesItThere(paths[0]));
    EXPECT_FALSE(takesItThere(paths[1]));
    results.push_back(paths);
  }
  EXPECT_EQ(results[1], results[0]);
}

TEST_F(SearchEquivalenceTest, LargeBoardsFindTheFlatSearchsPathInOneCall) {
  // Boards of up to 80 nodes, a few neighbours each, no book at its cap: every pass after the first
  // is the first again, so even a large board is searched at once, with the flat search's path and
  // count.
  std::mt19937 rng(20270103u);
  testsupport::flat::Search reference;
  Shape shape;
  shape.maxNodes = 80;
  shape.maxCapacity = 12;
  shape.maxNeighbours = 6;
  shape.wideNode = 0.05;
  constexpr int kBoards = 150;
  int withMoves = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    int n = 0;
    ExpectTheFlatSearchsPath(rng, shape, reference, n);
    if (HasFailure()) break;
    withMoves += n > 0 ? 1 : 0;
  }
  EXPECT_GT(withMoves, kBoards / 2);
}

// A search spread over frames: a pass on the objects (a tired book re-enters the search) uses up a
// budget of 1, so the rest of the search comes in the next frame.
class SpreadSearchTest : public testsupport::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    a = board->AddNode("RR...");
    b = board->AddNode("R.B..");
    c = board->AddNode("BB...");
    d = board->AddNode("G....");
    e = board->AddNode("G....");
    BoardBuilder::Link(a, b);
    BoardBuilder::Link(b, c);
    BoardBuilder::Link(d, e);
    board->search->searchWorkPerFrame = 1;
    subs.Add(AlgoManager::FoundPath, [this](std::shared_ptr<Path> p) {
      found.push_back(std::move(p));
      raisedWhileSearching.push_back(AlgoManager::IsSearching());
    });
  }
  void Tire() {
    for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) BoardBuilder::Item(e, 0)->IncreaseVisitedCount();
  }
  // The flat search's path on the board as it is (no book at its cap).
  std::vector<testsupport::flat::Move> Expected() {
    testsupport::flat::Search reference;
    snap = testsupport::flat::FromObjects(*board);
    return reference.Run(snap.board);
  }
  void RunToTheEnd() {
    for (int f = 0; AlgoManager::IsSearching() && f < 100; ++f) engine::Engine::Tick();
    ASSERT_FALSE(AlgoManager::IsSearching());
  }
  Node *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
  testsupport::flat::Snapshot snap;
  std::vector<std::shared_ptr<Path>> found;
  std::vector<bool> raisedWhileSearching;
  engine::Subscriptions subs;
};

TEST_F(SpreadSearchTest, ABoardChangedBetweenFramesIsSearchedAgainAsItIsNow) {
  Tire();
  board->search->MainLoop(true);
  ASSERT_TRUE(AlgoManager::IsSearching());
  EXPECT_EQ(raisedWhileSearching, (std::vector<bool>{true}));  // the inner search's path only
  // A book moves for real while the search waits for its next frame.
  ASSERT_TRUE(NodeHelper::TransferNodeSlotNodeItem(BoardBuilder::Slot(c, 1), BoardBuilder::Slot(b, 1)));
  const auto expected = Expected();
  RunToTheEnd();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(raisedWhileSearching[1]);
  EXPECT_EQ(snap.Moves(*found[1]), expected);
  EXPECT_FALSE(expected.empty());
}

TEST_F(SpreadSearchTest, ANewSearchEndsTheOneUnderWayFirstAndDisablingDropsIt) {
  Tire();
  board->search->MainLoop(true);
  ASSERT_EQ(found.size(), 1u);  // the inner search's
  const auto expected = Expected();  // the tired book was reset by asking
  board->search->MainLoop(true);  // the first search ends now and raises its path; the second runs
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(raisedWhileSearching, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(snap.Moves(*found[1]), expected);
  EXPECT_EQ(snap.Moves(*found[2]), expected);
  EXPECT_FALSE(AlgoManager::IsSearching());

  Tire();
  board->search->MainLoop(true);
  ASSERT_TRUE(AlgoManager::IsSearching());
  board->search->SetEnabled(false);
  EXPECT_FALSE(AlgoManager::IsSearching());
  engine::Engine::RunFrames(5);
  EXPECT_EQ(found.size(), 4u);  // the inner search's, nothing after
}

}  // namespace
