/*
 * Checks the hexagonal grid built from text masks: which cells exist, their names, neighbour lists
 * and positions, what regenerating replaces, and how a seated node fills its cell. Coordinates are
 * (row, column), with rows counted up from the bottom of the drawn mask. The fixture tests call
 * Build first and then read the scene through Grid() and Cell(); the mask tests at the end need no
 * scene and check the parser and the shipped masks directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "hexsort/GridHandler.h"
#include "HexFixture.h"

namespace hextest {
namespace {

using Coordinates = std::vector<std::pair<int, int>>;

// Pairs are (row, column) in the stored order, so comparing them checks the order as well as the
// members.
Coordinates NeighboursOf(int x, int y) {
  Coordinates out;
  for (const auto& c : Cell(x, y)->neighbourCells) out.emplace_back(c->gridCoordinate.x, c->gridCoordinate.y);
  return out;
}

TEST_F(HexTest, AFullThreeByThreeMaskNamesItsNineCellsAndListsNeighboursInTheFixedOrder) {
  Build({"###", "###", "###"});
  ASSERT_EQ(Grid()->GeneratedTiles().size(), 9u);
  std::vector<std::string> names;
  for (const auto& cell : Grid()->GeneratedTiles()) names.push_back(cell->gameObject()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"HexTile_(0,0)", "HexTile_(0,1)", "HexTile_(0,2)", "HexTile_(1,0)",
                                             "HexTile_(1,1)", "HexTile_(1,2)", "HexTile_(2,0)", "HexTile_(2,1)",
                                             "HexTile_(2,2)"}));
  // A cell in an odd row touches columns j and j + 1 of the rows beside it, one in an even row
  // columns j - 1 and j: (1,1) meets (0,1) and (0,2), but (2,2) meets (1,1) and (1,2).
  const struct {
    int x, y;
    Coordinates expected;
  } cases[] = {
      {1, 1, {{2, 2}, {1, 2}, {2, 1}, {0, 1}, {0, 2}, {1, 0}}},
      {0, 0, {{0, 1}, {1, 0}}},
      {1, 0, {{2, 1}, {1, 1}, {2, 0}, {0, 0}, {0, 1}}},
      {2, 2, {{1, 2}, {1, 1}, {2, 1}}},
      {0, 1, {{1, 0}, {0, 2}, {1, 1}, {0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(NeighboursOf(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(HexTest, CellsArePlacedByRowAndColumnAndHangUnderOneShiftedHolder) {
  Build({"###", "###", "###"});
  auto* holder = engine::GameObject::Find("HexagonalGrid");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->transform()->position(), glm::vec3(0.0f));
  for (const auto& cell : Grid()->GeneratedTiles()) EXPECT_EQ(cell->transform()->parent(), holder->transform());
  // x = 0.85 j (+0.4 on odd rows) - 0.07 / (C - 1); z = 0.72 i + 0.06 i; then the holder's shift of -(1, 0, 1).
  const struct {
    int x, y;
    glm::vec3 at;
  } cases[] = {
      {0, 0, {-0.035f - 1.0f, 0.0f, -1.0f}},
      {1, 0, {0.4f - 0.035f - 1.0f, 0.0f, 0.78f - 1.0f}},
      {2, 2, {1.7f - 0.035f - 1.0f, 0.0f, 1.56f - 1.0f}},
  };
  // With three columns the inset is 0.07 / 2 = 0.035, so cell (2,2) lands at x = 1.7 - 0.035 - 1 =
  // 0.665 and z = 1.56 - 1 = 0.56.
  for (const auto& c : cases) {
    const glm::vec3 p = Cell(c.x, c.y)->transform()->position();
    EXPECT_NEAR(p.x, c.at.x, 1e-5f) << c.x << "," << c.y;
    EXPECT_NEAR(p.z, c.at.z, 1e-5f) << c.x << "," << c.y;
  }
  // The mask's bottom row is row 0, the nearest to the viewer.
  EXPECT_LT(Cell(0, 1)->transform()->position().z, Cell(2, 1)->transform()->position().z);
}

TEST_F(HexTest, AHoleIsNoCellAndNoNeighbourOfAny) {
  // The middle of the drawn mask is generation row 1, column 1.
  Build({"###", "#.#", "###"});
  EXPECT_EQ(Grid()->GeneratedTiles().size(), 8u);
  EXPECT_EQ(Cell(1, 1), nullptr);
  for (const auto& cell : Grid()->GeneratedTiles())
    for (const auto& n : cell->neighbourCells) EXPECT_FALSE(n->gridCoordinate.x == 1 && n->gridCoordinate.y == 1);
  EXPECT_EQ(NeighboursOf(0, 0), (Coordinates{{0, 1}, {1, 0}}));
  // The missing (1,1) drops out of the list and the others keep their order.
  EXPECT_EQ(NeighboursOf(1, 0), (Coordinates{{2, 1}, {2, 0}, {0, 0}, {0, 1}}));
}

TEST_F(HexTest, AnEmptyMaskGivesAnEmptyGridAndRegeneratingReplacesTheCells) {
  Build({"...", "...", "..."});
  EXPECT_TRUE(Grid()->GeneratedTiles().empty());
  auto* holder = engine::GameObject::Find("HexagonalGrid");
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->transform()->Children_().empty());

  Grid()->hexagonalGrid = Mask({"##", "##"});
  // Regenerating destroys the old holder and replaces the cell list, so there are four cells and
  // not a growing number; a second pass over the same mask still leaves four under the new holder.
  Grid()->GenerateHexagonalGrid();
  EXPECT_TRUE(holder->IsDestroyed());
  EXPECT_EQ(Grid()->GeneratedTiles().size(), 4u);
  Grid()->GenerateHexagonalGrid();
  auto* again = engine::GameObject::Find("HexagonalGrid");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->transform()->Children_().size(), 4u);
}

// One column makes C - 1 zero in the x formula above, so the test asks for finite positions as
// well as a single logged error.
TEST_F(HexTest, AOneColumnMaskIsReportedAndStillBuilt) {
  std::vector<std::string> errors;
  engine::EventToken token = engine::Application::logMessageReceived.Add(
      [&](const std::string& text, const engine::StackTrace&, engine::LogType type) {
        if (type == engine::LogType::Error) errors.push_back(text);
      });
  Build({"#", "#", "#"});
  // The handler writes to a local vector, so it is removed before the assertions, which can leave
  // the test early.
  engine::Application::logMessageReceived.Remove(token);
  ASSERT_EQ(Grid()->GeneratedTiles().size(), 3u);
  for (const auto& cell : Grid()->GeneratedTiles()) EXPECT_TRUE(std::isfinite(cell->transform()->position().x));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("one-column"), std::string::npos);
}

TEST_F(HexTest, SeatingANodeFillsTheCellAndPutsTheNodeOnItsCentre) {
  Build({"###", "###", "###"});
  GridCell* cell = Cell(1, 1);
  EXPECT_FALSE(cell->isFull);
  HexNode* node = Seat(1, 1, {R, B, G}, true);
  EXPECT_TRUE(cell->isFull);
  EXPECT_EQ(cell->CellNode(), node);
  EXPECT_EQ(node->transform()->parent(), cell->transform());
  EXPECT_EQ(node->transform()->position(), cell->transform()->position());
  EXPECT_TRUE(node->IsOnBoard());
}

// The parser refuses a one-column mask, though the grid itself builds one and logs an error. Rows
// in its messages count from 1: the short second row of the fourth case is "row 2".
TEST(HexMaskTest, AuthoredMasksAreReadOrRefusedWithTheRuleTheyBreak) {
  const struct {
    std::vector<std::string> rows;
    const char* error;  // "" when the mask is sound
    int cells;
  } cases[] = {
      {{"###", "#.#"}, "", 5},
      {{}, "no rows", 0},
      {{"#", "#"}, "two columns", 0},
      {{"###", "##"}, "row 2", 0},
      {{"#x#"}, "other than", 0},
      {{"...", "..."}, "no cell", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto mask = content::ParseHexMask({"test", c.rows}, error);
    if (*c.error == '\0') {
      ASSERT_TRUE(mask) << error;
      EXPECT_EQ(mask->CountSet(), c.cells);
    } else {
      EXPECT_FALSE(mask);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(HexMaskTest, TheShippedMasksLoadAndAnUnknownOneFallsBackToTheFullThreeByThree) {
  engine::Debug::echoToStderr = false;
  for (const std::string& name : content::HexMaskNames()) {
    auto mask = content::LoadHexMask(name);
    EXPECT_GE(mask.Columns(), 3) << name;
    EXPECT_GT(mask.CountSet(), 8) << name;
  }
  auto large = content::LoadHexMask("Large");
  EXPECT_LT(large.CountSet(), large.Columns() * large.Rows());  // it has holes
  auto ring = content::LoadHexMask("Ring");
  EXPECT_FALSE(ring.Get(2, 2));  // a ring: its middle is open
  auto fallback = content::LoadHexMask("NoSuchMask");
  EXPECT_EQ(fallback.Columns(), 3);
  EXPECT_EQ(fallback.CountSet(), 9);
}

}  // namespace
}  // namespace hextest
