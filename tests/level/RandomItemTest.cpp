// Generated node contents: where each colour comes from, the count, the forbidden fifth, and the
// rank pick through the difficulty curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "board/NodeHelper.h"
#include "level/RandomItem.h"
#include "support/LevelTestSupport.h"
#include "support/LogRecorder.h"

namespace {

using namespace testsupport;
using rnd::RandomItem;
using sort::NodeItemType;
using T = NodeItemType;

class RandomItemTest : public LevelTest {
 protected:
  // A record with the given creatable colours, count bounds and new-colour chance; its curve is
  // straight (the rank drawn is the rank used) unless replaced.
  rnd::LevelData Level(std::string_view creatable, int min, int max, float chance,
                       engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1)) {
    rnd::DifficultyDataSo table;
    table.data.push_back({rnd::Difficulty::Easy, curve, chance});
    auto level = ValidLevel();
    level.creatableItemTypes = Items(creatable).items;
    level.minItemCount = min;
    level.maxItemCount = max;
    level.SetMode(table);
    return level;
  }
  static std::set<char> Colours(const std::vector<sort::NodeItemData>& nodes) {
    std::set<char> out;
    for (const auto& n : nodes)
      for (char c : Letters(n)) out.insert(c);
    return out;
  }
  std::vector<sort::NodeItemData> Generate(const RandomItem::NodeList& nodes, const rnd::LevelData& level, int n = 200) {
    std::vector<sort::NodeItemData> out;
    for (int i = 0; i < n; ++i) out.push_back(RandomItem::GetRandomNodeItemData(nodes, level));
    return out;
  }
};

TEST_F(RandomItemTest, WhereColoursComeFrom) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    const char* creatable;
    float chance;
    std::set<char> expected;  // exactly the colours seen over many nodes
  };
  const Case cases[] = {
      // Uniform over the creatable colours, whatever the chance, and never the same colour only.
      {"empty board, chance 0", {}, "RBGY", 0.0f, {'R', 'B', 'G', 'Y'}},
      {"empty board, chance 100", {}, "RBGY", 100.0f, {'R', 'B', 'G', 'Y'}},
      {"destroyed nodes only", {"__destroyed__"}, "RB", 0.0f, {'R', 'B'}},
      // Chance 0: the board's colours only, even with others creatable.
      {"chance 0", {"RRB.", "B.."}, "RBGYP", 0.0f, {'R', 'B'}},
      // Chance 100: only colours not yet on the board, while there are any.
      {"chance 100", {"RRB.", "B.."}, "RBGYP", 100.0f, {'G', 'Y', 'P'}},
      // Every creatable colour already on the board: the curve, whatever the chance.
      {"all on board", {"RG", "BB", "O"}, "RBG", 100.0f, {'R', 'G', 'B', 'O'}},
      {"one colour on board", {"YYY."}, "Y", 50.0f, {'Y'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomItem::NodeList nodes;
    if (!c.board.empty() && c.board[0] == "__destroyed__") {
      nodes = Board({"GGG", "P"});
      for (auto& n : nodes) engine::Destroy(n->gameObject());
    } else {
      nodes = Board(c.board);
    }
    const auto generated = Generate(nodes, Level(c.creatable, 2, 5, c.chance));
    EXPECT_EQ(Colours(generated), c.expected);
  }
}

TEST_F(RandomItemTest, ChanceSplitsBetweenBoardAndNewColours) {
  // Half the chance: both sources show up, and no colour outside the two.
  const auto nodes = Board({"RR"});
  const auto generated = Generate(nodes, Level("RB", 3, 4, 50.0f));
  EXPECT_EQ(Colours(generated), (std::set<char>{'R', 'B'}));
}

TEST_F(RandomItemTest, CountIsDrawnFromMinInclusiveToMaxExclusive) {
  struct Case {
    int min, max;
    int lo, hi;  // every count within, both reached
  };
  const Case cases[] = {{3, 3, 3, 3}, {2, 5, 2, 4}, {1, 2, 1, 1}, {0, 0, 0, 0}, {-3, 1, 0, 0}};
  const auto nodes = Board({"R", "B", "G", "Y"});  // four colours, so no fifth of one is ever drawn
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    std::set<std::size_t> counts;
    // Chance 0 and four board colours: at most four items can share a colour only by chance, so
    // counts up to four are never cut short.
    for (const auto& n : Generate(nodes, Level("RBGY", c.min, c.max, 0.0f))) counts.insert(n.items.size());
    EXPECT_EQ(*counts.begin(), static_cast<std::size_t>(c.lo));
    EXPECT_EQ(*counts.rbegin(), static_cast<std::size_t>(c.hi));
  }
}

TEST_F(RandomItemTest, TheDrawThatWouldMakeAMatchEndsTheNode) {
  struct Case {
    int matchCount;
    int count;
    std::size_t expected;
  };
  // One colour only: the node stops one short of the match count, below the drawn count.
  const Case cases[] = {{5, 9, 4}, {5, 4, 4}, {3, 9, 2}, {5, 1, 1}};
  const auto nodes = Board({"RRR"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.matchCount);
    sort::NodeHelper::MatchCount = c.matchCount;
    for (const auto& n : Generate(nodes, Level("R", c.count, c.count, 0.0f), 20)) {
      EXPECT_EQ(Letters(n), std::string(c.expected, 'R'));
    }
  }
  sort::NodeHelper::MatchCount = 5;
  // With more colours no generated node ever holds a full match.
  for (const auto& n : Generate(Board({"RRRB", "GG"}), Level("RBG", 12, 12, 10.0f), 300)) {
    const std::string letters = Letters(n);
    for (char c : std::string("RBG")) EXPECT_LT(std::count(letters.begin(), letters.end(), c), 5);
  }
}

TEST_F(RandomItemTest, CantCreateTypesAreColoursOneShortOfAMatch) {
  struct Case {
    const char* items;
    const char* forbidden;
  };
  const Case cases[] = {{"", ""}, {"RRRR", "R"}, {"RRRB", ""}, {"RRRRBBBB", "RB"}, {"BRRRRB", "R"}, {"RRRRR", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(Letters({RandomItem::GetCantCreateTypes(Items(c.items))}), c.forbidden);
  }
}

TEST_F(RandomItemTest, GroupsAreOrderedBySizeThenFirstAppearance) {
  struct Case {
    std::vector<std::string> board;
    const char* onBoard;
  };
  const Case cases[] = {
      {{}, ""},
      {{"RB.", "BR"}, "RB"},       // a tie keeps first appearance
      {{"B", "RR"}, "RB"},
      {{"G.Y", "YB", "BB"}, "BYG"},
      {{"...", "."}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onBoard);
    const auto nodes = Board(c.board);
    EXPECT_EQ(Letters({RandomItem::GetOnBoardTypes(nodes)}), c.onBoard);
    std::size_t items = 0;
    for (const auto& g : RandomItem::GroupedItemList(nodes)) {
      for (auto* item : g) EXPECT_EQ(item->nodeItemType, g.front()->nodeItemType);
      items += g.size();
    }
    std::size_t expected = 0;
    for (const auto& s : c.board) expected += static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) { return ch != '.'; }));
    EXPECT_EQ(items, expected);
  }
}

TEST_F(RandomItemTest, OffBoardTypesKeepTheOrderOfTheCreatableList) {
  EXPECT_EQ(Letters({RandomItem::GetOffBoardTypes(Items("OGRBY").items, Items("BR").items)}), "OGY");
  EXPECT_EQ(Letters({RandomItem::GetOffBoardTypes(Items("RB").items, Items("BRG").items)}), "");
  const auto [on, off] = RandomItem::GetAllTypes(Board({"GG", "B"}), Level("RBG", 2, 3, 0));
  EXPECT_EQ(Letters({on}), "GB");
  EXPECT_EQ(Letters({off}), "R");
}

TEST_F(RandomItemTest, CurvePicksTheRankOfItsValue) {
  // Ranks: R (4 items), B (3), G (2), Y (1). A constant curve makes the drawn rank irrelevant.
  const auto nodes = Board({"RRRR", "BBB.", "GGY"});
  struct Case {
    float value;
    T expected;
  };
  const Case cases[] = {{0.0f, T::Red},    {0.24f, T::Red},   {0.3f, T::Blue}, {0.5f, T::Green},
                        {0.8f, T::Yellow}, {-1.0f, T::Red},   // clamped up
                        {1.0f, T::Yellow}, {1.5f, T::Yellow}};  // at or past 1: the rarest colour, not one past it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto curve = engine::AnimationCurve::Constant(0, 1, c.value);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(RandomItem::GetRandomMaterialWithCountRatio(nodes, &curve), c.expected);
  }
  // A straight curve reaches every rank.
  const auto straight = engine::AnimationCurve::Linear(0, 0, 1, 1);
  std::set<T> seen;
  for (int i = 0; i < 200; ++i) seen.insert(RandomItem::GetRandomMaterialWithCountRatio(nodes, &straight));
  EXPECT_EQ(seen.size(), 4u);
  // Without a curve (no difficulty row was found) the drawn rank is used as it is.
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(RandomItem::GetRandomMaterialWithCountRatio(nodes, nullptr));
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(RandomItemTest, DataErrorsStopWithALogLine) {
  LogRecorder log;
  // Nothing on the board and nothing creatable: the node stays empty.
  auto level = Level("R", 3, 3, 0.0f);
  level.creatableItemTypes.clear();
  EXPECT_TRUE(RandomItem::GetRandomNodeItemData({}, level).items.empty());
  EXPECT_TRUE(log.Contains("no colour to create"));
  EXPECT_EQ(RandomItem::RandomItemTypeFromOffBoard({}), T::None);
  EXPECT_EQ(RandomItem::GetRandomMaterialWithCountRatio({}, nullptr), T::None);
  EXPECT_GE(log.Errors(), 3);
}

}  // namespace
