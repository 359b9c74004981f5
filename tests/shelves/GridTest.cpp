/*
 * Checks the tile grid that shelves are placed on: making tiles, finding them by index or by world
 * position, and reporting what is placed or removed. MakeGrid sets up a grid, and the tests run at
 * least one frame before using its tiles, because the tile objects do not exist until then.
 * Shelves make the grid raise its events, while Crate writes straight to the tiles, so a tile can
 * be filled without the grid reporting it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/FGrid.h"
#include "board/FTile.h"
#include "board/Shelf.h"
#include "engine/core/GameObject.h"
#include "support/LogRecorder.h"
#include "support/ShelfScene.h"

namespace {

namespace grid = Main::Scripts::GridSystem;
namespace shelves = Main::Scripts::Sort::Shelf;
namespace interfaces = Main::Scripts::Interfaces;

// A placeable thing that is not a shelf.
class Crate : public engine::Component, public interfaces::IPlaceableObject {
 public:
  void Place(const std::vector<interfaces::IPlaceableTile*>& tiles) override {
    for (auto* t : tiles) t->SetPlacedObject(this);
  }
  void Remove(const std::vector<interfaces::IPlaceableTile*>& tiles) override {
    for (auto* t : tiles) t->SetPlacedObjectNull(this);
  }
  void SetPlacedTile(const std::vector<interfaces::IPlaceableTile*>&) override {}
  void SetPlacedTileNull(const std::vector<interfaces::IPlaceableTile*>&) override {}
  engine::Transform* GetTransform() override { return transform(); }
};

class GridTest : public testsupport::ShelfSceneTest {
 protected:
  // Creates the object inactive and activates it after the fields are set, since start-up already
  // allocates Tiles from width and height.
  grid::FGrid* MakeGrid(int width, int height, float size, float xOffset, float yOffset, glm::vec3 at = {}) {
    auto* go = engine::GameObject::Create("Grid", nullptr, false);
    go->transform()->SetPosition(at);
    auto* g = go->AddComponentWith<grid::FGrid>([&](grid::FGrid& f) {
      f.width = width;
      f.height = height;
      f.size = size;
      f.XOffset = xOffset;
      f.YOffset = yOffset;
    });
    go->SetActive(true);
    return g;
  }
};

TEST_F(GridTest, TilesAreMadeOnTheFirstFrameWithTheirPlaceAndThenInitDone) {
  grid::FGrid* g = MakeGrid(3, 2, 1.5f, 0.25f, -0.5f, {10.0f, 0.0f, 20.0f});
  int initDone = 0;
  g->OnInitDone.Add([&] { ++initDone; });
  // The outer index is x and the inner one y, so a 3 by 2 grid has three columns of two tiles.
  ASSERT_EQ(g->Tiles.size(), 3u);
  EXPECT_EQ(g->Tiles[0].size(), 2u);
  EXPECT_EQ(g->Tiles[2][1], nullptr);  // allocated, not yet made
  RunFrames(2);
  EXPECT_EQ(initDone, 1);
  g->InitializeGrid();  // once only
  EXPECT_EQ(initDone, 1);
  const grid::FTile* t = g->GetFTile(2, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetX(), 2);
  EXPECT_EQ(t->GetY(), 1);
  EXPECT_TRUE(t->IsActive);
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->neighbours.empty());
  EXPECT_EQ(t->fGrid, g);
  // A tile stands at offset + index * size, with grid y running along world Z: 0.25 + 2 * 1.5 =
  // 3.25 and -0.5 + 1 * 1.5 = 1. WorldPos adds the position of the grid object, giving 13.25 and
  // 21.
  EXPECT_FLOAT_EQ(t->LocalPos.x, 0.25f + 2 * 1.5f);
  EXPECT_FLOAT_EQ(t->LocalPos.z, -0.5f + 1 * 1.5f);
  EXPECT_FLOAT_EQ(t->WorldPos().x, 10.0f + 3.25f);
  EXPECT_FLOAT_EQ(t->WorldPos().z, 20.0f + 1.0f);
}

TEST_F(GridTest, LookUpsOutsideTheGridAnswerNothing) {
  grid::FGrid* g = MakeGrid(3, 2, 1.0f, 0.0f, 0.0f);
  RunFrames(1);
  testsupport::LogRecorder log;
  struct Case {
    int x, y;
    const char* line;
  };
  // Width 3 and height 2 make 3 and 2 the first indices past the end, so both axes are tried
  // beyond either end.
  for (const Case& c : {Case{3, 0, "X index out of range"}, Case{-1, 0, "X index out of range"},
                        Case{0, 2, "Y index out of range"}, Case{1, -5, "Y index out of range"}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // Without this, the second X case would pass on the line logged by the first.
    log.lines.clear();
    EXPECT_EQ(g->GetFTile(c.x, c.y), nullptr);
    EXPECT_TRUE(log.Contains(c.line));
  }
  // (2, 1) is the last column and row, so a step of +1 on either axis leaves the grid, while (-2,
  // -1) leads back to (0, 0).
  const grid::FTile* corner = g->GetFTile(2, 1);
  EXPECT_EQ(g->GetTile(corner, 1, 0), nullptr);
  EXPECT_EQ(g->GetTile(corner, 0, 1), nullptr);
  EXPECT_EQ(g->GetTile(corner, -2, -1), g->GetFTile(0, 0));
  EXPECT_EQ(g->GetTile(nullptr, 0, 0), nullptr);
}

// Halves tell the rounding rules apart: 0.5 and 2.5 go down to 0 and 2, where rounding half up
// would give 1 and 3.
TEST_F(GridTest, NearestTileRoundsHalvesToEvenAndClampsToTheGrid) {
  // The position of -1 and the offset of 1 cancel out in x, so the two look-ups differ by half a
  // tile: world x 1 gives 0.5 with the offset and 1.0 without.
  grid::FGrid* g = MakeGrid(4, 3, 2.0f, 1.0f, 0.0f, {-1.0f, 0.0f, 0.0f});
  RunFrames(1);
  struct Case {
    glm::vec3 at;
    int x, y;             // with the offset
    int xNoOff, yNoOff;  // without it
  };
  // x index = (x + 1 - 1) / 2 with the offset, (x + 1) / 2 without; y index = z / 2.
  const Case cases[] = {
      {{1.0f, 0, 1.0f}, 0, 0, 1, 0},     // 0.5 -> 0 (even), 1.0 -> 1; z 0.5 -> 0
      {{3.0f, 0, 3.0f}, 2, 2, 2, 2},     // 1.5 -> 2, 2.0 -> 2; z 1.5 -> 2
      {{5.0f, 0, 5.0f}, 2, 2, 3, 2},     // 2.5 -> 2 (even), 3.0 -> 3; z 2.5 -> 2
      {{100.0f, 0, -100.0f}, 3, 0, 3, 0},  // clamped
      {{-100.0f, 0, 100.0f}, 0, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    const grid::FTile* t = g->GetNearestFTileOnFGrid(c.at);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetX(), c.x);
    EXPECT_EQ(t->GetY(), c.y);
    const grid::FTile* n = g->GetNearestFTileOnFGridNoOffset(c.at);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetX(), c.xNoOff);
    EXPECT_EQ(n->GetY(), c.yNoOff);
  }
}

TEST_F(GridTest, BadSizesGiveAClearErrorAndNoTile) {
  // Created before the grids, so that errors logged while they start up are caught too.
  testsupport::LogRecorder log;
  grid::FGrid* zero = MakeGrid(2, 2, 0.0f, 0.0f, 0.0f);
  grid::FGrid* negative = MakeGrid(-3, 2, 1.0f, 0.0f, 0.0f);
  RunFrames(1);
  EXPECT_EQ(zero->GetNearestFTileOnFGrid({1, 0, 1}), nullptr);
  EXPECT_TRUE(log.Contains("tile size must be above 0"));
  EXPECT_TRUE(log.Contains("must not be negative"));
  EXPECT_EQ(negative->FindEmptySlot(), nullptr);
  EXPECT_EQ(negative->GetNearestFTileOnFGrid({0, 0, 0}), nullptr);
}

TEST_F(GridTest, ShelvesPlacedOnTilesAreReportedFoundAsNeighboursAndRemoved) {
  grid::FGrid* g = MakeGrid(3, 3, 1.0f, 0.0f, 0.0f);
  RunFrames(1);
  std::vector<std::pair<interfaces::IPlaceableObject*, interfaces::IPlaceableTile*>> placed, removed;
  g->OnObjectPlacedOnTileInGrid.Add([&](auto* o, auto* t) { placed.emplace_back(o, t); });
  g->OnObjectRemovedOnTileInGrid.Add([&](auto* o, auto* t) { removed.emplace_back(o, t); });

  grid::FTile* centre = g->GetFTile(1, 1);
  shelves::Shelf* right = AddShelf({1, 0, 0}, 5);
  shelves::Shelf* ahead = AddShelf({0, 0, 1}, 5);
  auto* crate = engine::GameObject::Create("Crate")->AddComponent<Crate>();
  right->Place({g->GetFTile(2, 1)});
  ahead->Place({g->GetFTile(1, 2)});
  crate->Place({g->GetFTile(0, 1)});
  ASSERT_EQ(placed.size(), 2u);  // the crate places itself without telling the grid
  EXPECT_EQ(placed[0].first, right);
  EXPECT_EQ(placed[0].second, g->GetFTile(2, 1));
  EXPECT_TRUE(right->IsPlaced());

  // (+1, 0), (-1, 0), (0, +1), (0, -1): the crate is a placed object but not a shelf.
  EXPECT_EQ(g->GetViableNeighbours(centre), (std::vector<shelves::Shelf*>{right, nullptr, ahead}));
  // The first empty tile, row by row.
  EXPECT_EQ(g->FindEmptySlot(), g->GetFTile(0, 0));

  right->Remove({g->GetFTile(2, 1)});
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].first, right);
  EXPECT_FALSE(right->IsPlaced());
  EXPECT_TRUE(g->GetFTile(2, 1)->IsEmpty());

  // A shelf destroyed while placed leaves its tile empty.
  engine::Destroy(ahead->gameObject());
  EXPECT_TRUE(g->GetFTile(1, 2)->IsEmpty());
  EXPECT_EQ(g->GetViableNeighbours(centre), (std::vector<shelves::Shelf*>{nullptr}));
  g->ClearTile(g->GetFTile(0, 1));
  EXPECT_TRUE(g->GetViableNeighbours(centre).empty());

  // Storing tiles only records them; the tiles and the grid hear nothing.
  right->SetPlacedTile({g->GetFTile(2, 1)});
  // IsPlaced follows the shelf's own record of its tiles, not what the tiles hold.
  EXPECT_TRUE(right->IsPlaced());
  EXPECT_TRUE(g->GetFTile(2, 1)->IsEmpty());
  right->SetPlacedTileNull({g->GetFTile(2, 1)});
  EXPECT_FALSE(right->IsPlaced());
  EXPECT_EQ(placed.size(), 2u);
  // Still the one from Remove: destroying the placed shelf, ClearTile and SetPlacedTileNull all
  // left the removed event silent.
  EXPECT_EQ(removed.size(), 1u);
}

TEST_F(GridTest, FindEmptySlotScansRowsFirstAndAnswersNothingWhenFull) {
  grid::FGrid* g = MakeGrid(2, 2, 1.0f, 0.0f, 0.0f);
  RunFrames(1);
  auto* crate = engine::GameObject::Create("Crate")->AddComponent<Crate>();
  crate->Place({g->GetFTile(0, 0)});
  // A column-first scan would answer (0, 1) here.
  EXPECT_EQ(g->FindEmptySlot(), g->GetFTile(1, 0));
  crate->Place({g->GetFTile(1, 0)});
  EXPECT_EQ(g->FindEmptySlot(), g->GetFTile(0, 1));
  crate->Place({g->GetFTile(0, 1), g->GetFTile(1, 1)});
  EXPECT_EQ(g->FindEmptySlot(), nullptr);
  grid::FTile* t = g->GetFTile(0, 0);
  t->AddNeighbour(t);
  t->AddNeighbour(g->GetFTile(1, 0));
  t->AddNeighbour(g->GetFTile(1, 0));
  // Of the three calls, the tile itself and the repeat are dropped.
  EXPECT_EQ(t->neighbours.size(), 1u);
}

}  // namespace
