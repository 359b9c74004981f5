/*
 * Checks what a shelf accepts, when its lock opens, how it learns of its neighbours, how preset
 * nodes are announced and where its materials come from. Many checks call a shelf directly; those
 * about discovery, unlocking everything or preset nodes first make a manager, add shelves and then
 * activate it. The manager's events, the stored preferences and the assets path are global, so
 * what one test leaves there can reach the next. Destroying a node tells its shelf nothing through
 * these tests, and several checks rely on the shelf noticing by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "board/ShelfNeighbourHandler.h"
#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "support/LogRecorder.h"
#include "support/ShelfScene.h"

namespace {

using testsupport::BoardBuilder;
using testsupport::ShelfSceneTest;
namespace shelves = Main::Scripts::Sort::Shelf;
namespace sort = Main::Scripts::Sort;

class ShelfTest : public ShelfSceneTest {};

// ---- accepting a node ----

struct PlaceCase {
  const char* name;
  // Compared with the number of items in the node, not with its slots: "RRB.." has five slots but
  // three items, so a capacity of 3 is enough.
  int capacity;
  const char* node;  // the node asking
  bool locked;
  const char* occupant;  // "" for an empty shelf
  bool destroyOccupant;
  bool expected;
};

TEST_F(ShelfTest, CanNodePlaceNeedsRoomForEveryItemAFreeShelfAndNoLock) {
  const PlaceCase cases[] = {
      {"fits exactly", 5, "RRBBG", false, "", false, true},
      {"fewer items than slots", 6, "RRB", false, "", false, true},
      {"one item too many", 4, "RRBBG", false, "", false, false},
      {"empty slots do not count as items", 3, "RRB..", false, "", false, true},
      {"locked", 6, "RRB", true, "", false, false},
      {"occupied", 6, "RRB", false, "GG", false, false},
      {"occupant destroyed after a clear counts as empty", 6, "RRB", false, "GG", true, true},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    shelves::Shelf* shelf = AddShelf({0, 0, 0}, c.capacity, c.locked, 100);
    if (*c.occupant) {
      sort::Node* occupant = board->MakeNode(c.occupant);
      shelf->NodePlaced(occupant);
      // No call tells the shelf; it has to find out by itself that its node is gone.
      if (c.destroyOccupant) engine::Destroy(occupant->gameObject());
    }
    sort::Node* node = board->MakeNode(c.node);
    EXPECT_EQ(shelf->CanNodePlace(node), c.expected);
    // A lock does not count here: the locked shelf without an occupant is empty, yet it refuses
    // the node.
    EXPECT_EQ(shelf->IsEmpty(), !*c.occupant || c.destroyOccupant);
    engine::Destroy(shelf->gameObject());
  }
  EXPECT_FALSE(AddShelf({0, 0, 0}, 5)->CanNodePlace(nullptr));
}

// ---- locks ----

TEST_F(ShelfTest, ScoreLockShowsItsScoreAndOpensAtTheThresholdForGood) {
  shelves::Shelf* shelf = AddShelf({0, 0, 0}, 5, true, 30);
  ASSERT_TRUE(shelf->lockObject->activeSelf());
  EXPECT_EQ(shelf->scoreText->text, "30");
  EXPECT_TRUE(shelf->scoreText->gameObject()->activeSelf());

  shelf->CheckCanUnlock(29.9f);
  EXPECT_TRUE(shelf->isLocked);
  EXPECT_TRUE(shelf->lockObject->activeSelf());

  // The threshold itself is enough: 29.9 leaves a lock of 30 closed and 30.0 opens it.
  shelf->CheckCanUnlock(30.0f);
  EXPECT_FALSE(shelf->isLocked);
  EXPECT_FALSE(shelf->lockObject->activeSelf());

  // Nothing locks a shelf again, not a lower report nor a new enable.
  shelf->CheckCanUnlock(0.0f);
  shelf->gameObject()->SetActive(false);
  shelf->gameObject()->SetActive(true);
  EXPECT_FALSE(shelf->isLocked);
  EXPECT_FALSE(shelf->lockObject->activeSelf());
}

TEST_F(ShelfTest, AnUnlockedShelfHidesTheLockFromTheStart) {
  shelves::Shelf* shelf = AddShelf({0, 0, 0}, 5, false, 30);
  EXPECT_FALSE(shelf->lockObject->activeSelf());
  EXPECT_FALSE(shelf->isLocked);
}

struct TutorialCase {
  const char* name;
  bool storeFlag;
  int flag;
  bool expectLocked;
};

TEST_F(ShelfTest, TutorialLockHidesItsLabelAndLiftsOnlyWhenTheTutorialIsFinished) {
  const TutorialCase cases[] = {
      {"no flag stored", false, 0, true},
      {"flag 0", true, 0, true},
      {"flag 2 is not true", true, 2, true},
      {"finished", true, 1, false},
  };
  for (const TutorialCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored values outlive a shelf, so the key is deleted first; otherwise one case could read
    // the flag of the case before it.
    engine::PlayerPrefs::DeleteKey("IsTutorialFinished");
    // Has to come before BuildShelf, because the lock is checked right after the build with no
    // frame in between.
    if (c.storeFlag) engine::PlayerPrefs::SetInt("IsTutorialFinished", c.flag);
    content::ShelfParams p;
    p.isLocked = true;
    p.isTutorialLock = true;
    p.score = 50;
    shelves::Shelf* shelf = content::BuildShelf(p);
    EXPECT_EQ(shelf->isLocked, c.expectLocked);
    EXPECT_EQ(shelf->lockObject->activeSelf(), c.expectLocked);
    if (c.expectLocked) {
      EXPECT_FALSE(shelf->scoreText->gameObject()->activeSelf());
    }
    engine::Destroy(shelf->gameObject());
  }
}

TEST_F(ShelfTest, UnlockAllShelvesLiftsEveryLockOfTheManager) {
  MakeManager();
  shelves::Shelf* a = AddShelf({0, 0, 0}, 5, true, 10);
  shelves::Shelf* b = AddShelf({2.9f, 0, 0}, 5, false);
  content::ShelfParams tp;
  tp.isLocked = tp.isTutorialLock = true;
  tp.position = {5.8f, 0, 0};
  shelves::Shelf* c = content::BuildShelf(tp, managerGo->transform());
  Activate();
  shelves::ShelfManager::UnlockAllShelves.Raise();
  for (shelves::Shelf* s : {a, b, c}) {
    EXPECT_FALSE(s->isLocked);
    EXPECT_FALSE(s->lockObject->activeSelf());
  }
  // A disabled manager no longer hears it.
  shelves::Shelf* d = AddShelf({8.7f, 0, 0}, 5, true, 10);
  manager->SetEnabled(false);
  shelves::ShelfManager::UnlockAllShelves.Raise();
  EXPECT_TRUE(d->isLocked);
}

// ---- neighbours ----

TEST_F(ShelfTest, TryAddNeighbourIgnoresItselfAndRepeatsAndKeepsTheOrder) {
  // Ten units apart, the shelves are out of reach of one another's triggers, so the list holds
  // just what the calls below add.
  shelves::Shelf* a = AddShelf({0, 0, 0}, 5);
  shelves::Shelf* b = AddShelf({10, 0, 0}, 5);
  shelves::Shelf* c = AddShelf({20, 0, 0}, 5);
  a->TryAddNeighbour(a);
  a->TryAddNeighbour(c);
  a->TryAddNeighbour(b);
  a->TryAddNeighbour(c);
  a->TryAddNeighbour(nullptr);
  // Five calls leave two entries: the shelf itself, the second c and null are dropped, and c stays
  // ahead of b because it came first.
  ASSERT_EQ(a->NeighbourShelves().size(), 2u);
  EXPECT_EQ(a->NeighbourShelves()[0].Get(), c);
  EXPECT_EQ(a->NeighbourShelves()[1].Get(), b);
}

TEST_F(ShelfTest, NeighbourNodesSkipEmptyShelvesAndNodesDestroyedAfterAClear) {
  shelves::Shelf* a = AddShelf({0, 0, 0}, 5);
  shelves::Shelf* b = AddShelf({10, 0, 0}, 5);
  shelves::Shelf* c = AddShelf({20, 0, 0}, 5);
  shelves::Shelf* d = AddShelf({30, 0, 0}, 5);
  // This order differs from the one the shelves were made in (b, c, d) and the one they are filled
  // in (b, d, c), so the expected d, b, c must come from the neighbour list.
  for (shelves::Shelf* s : {d, b, c}) a->TryAddNeighbour(s);
  sort::Node* onB = board->MakeNode("RR");
  sort::Node* onD = board->MakeNode("BB");
  sort::Node* onC = board->MakeNode("GG");
  b->NodePlaced(onB);
  d->NodePlaced(onD);
  c->NodePlaced(onC);
  EXPECT_EQ(a->GetNeighbourNodes(), (std::vector<sort::Node*>{onD, onB, onC}));
  // No call tells b that its node is gone, so both a's list of nodes and b's IsEmpty must notice
  // that the node is destroyed.
  engine::Destroy(onB->gameObject());
  EXPECT_EQ(a->GetNeighbourNodes(), (std::vector<sort::Node*>{onD, onC}));
  EXPECT_TRUE(b->IsEmpty());
}

// Names of a shelf's neighbours, in discovery order.
std::string NeighbourNames(const shelves::Shelf* shelf) {
  std::string out;
  for (const auto& n : shelf->NeighbourShelves()) out += (out.empty() ? "" : ",") + n->gameObject()->name;
  return out;
}

// Discovery is tied to frames: the triggers are closed right after activation, have reported
// nothing by the end of the first frame, and have found the neighbours and closed again by the end
// of the third.
TEST_F(ShelfTest, NeighboursAreFoundOnceThroughTheTriggersAndTheTriggersCloseAgain) {
  // Two rows of three, 2.9 apart along X and 1.9 along Z: the cross of triggers reaches left, right,
  // ahead and behind, never across the diagonal, nor two shelves away.
  MakeManager();
  // Filled row by row, so the index is row * 3 + col; s[4] is the middle shelf of the second row.
  std::vector<shelves::Shelf*> s;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) s.push_back(AddShelf({2.9f * col, 0, 1.9f * row}, 5));
  managerGo->SetActive(true);
  for (shelves::Shelf* shelf : s) EXPECT_FALSE(shelf->neighbourHandler->triggers->activeSelf());
  RunFrames(1);
  EXPECT_TRUE(s[0]->NeighbourShelves().empty());  // the triggers open a frame after start-up
  RunFrames(2);
  // Shelf4 has Shelf1 behind it and Shelf3 and Shelf5 at its sides; Shelf0, on the diagonal, is
  // not listed. Names within a string must be in ascending order, because got is sorted before the
  // comparison and want is not.
  const char* expected[] = {"Shelf1,Shelf3", "Shelf0,Shelf2,Shelf4", "Shelf1,Shelf5",
                            "Shelf0,Shelf4", "Shelf1,Shelf3,Shelf5", "Shelf2,Shelf4"};
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    // The order of the reports decides the order; compare as sets of names.
    std::vector<std::string> got, want;
    for (const auto& n : s[i]->NeighbourShelves()) got.push_back(n->gameObject()->name);
    std::string e = expected[i];
    // Splits at the commas: in "Shelf1,Shelf3" the first comma is at 6, so the first six
    // characters are taken and pos moves to 7. When no comma is left, substr takes the rest and
    // pos becomes npos, which ends the loop.
    for (std::size_t pos = 0; pos != std::string::npos;) {
      std::size_t next = e.find(',', pos);
      want.push_back(e.substr(pos, next == std::string::npos ? next : next - pos));
      pos = next == std::string::npos ? next : next + 1;
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << NeighbourNames(s[i]);
    EXPECT_FALSE(s[i]->neighbourHandler->triggers->activeSelf());
  }
  // Moved together later, they learn nothing new: the relation is made once per level.
  s[0]->transform()->SetPosition({2.9f * 2, 0, 1.9f});
  RunFrames(5);
  // s[0] now stands exactly where s[5] does, yet it keeps just Shelf1 and Shelf3 from the
  // discovery.
  EXPECT_EQ(s[0]->NeighbourShelves().size(), 2u);
}

TEST_F(ShelfTest, ATriggerTouchingSomethingThatIsNotAShelfAddsNothing) {
  MakeManager();
  shelves::Shelf* shelf = AddShelf({0, 0, 0}, 5);
  // A body without a shelf, and a collider without a body, inside the shelf's triggers.
  auto* bodyGo = engine::GameObject::Create("Body");
  bodyGo->transform()->SetPosition({1.0f, 0, 0});
  bodyGo->AddComponent<engine::Rigidbody>();
  bodyGo->AddComponent<engine::BoxCollider>();
  auto* loose = engine::GameObject::Create("Loose");
  loose->transform()->SetPosition({-1.0f, 0, 0});
  loose->AddComponent<engine::BoxCollider>();
  Activate();
  EXPECT_TRUE(shelf->NeighbourShelves().empty());
  // Outside the discovery frame a report changes nothing either.
  shelves::Shelf* other = AddShelf({10, 0, 0}, 5);
  // The other object is a real shelf with a collider, so it is the timing alone that makes this
  // report count for nothing.
  shelf->neighbourHandler->OnTriggerEnter(other->GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(shelf->NeighbourShelves().empty());
}

// ---- preset nodes ----

TEST_F(ShelfTest, CreateShelfNodesAnnouncesThePrefilledShelvesInHierarchyOrder) {
  MakeManager();
  content::ShelfParams p;
  p.triggers = content::CrossTriggers();
  // Six slots have five gaps, so a centred row starts 2.5 spacings to the left of the shelf, as
  // the last check expects.
  p.capacity = 6;
  p.name = "First";
  p.isWithNode = true;
  p.itemData.items = {sort::NodeItemType::Red, sort::NodeItemType::Blue};
  p.position = {0, 0, 0};
  content::BuildShelf(p, managerGo->transform());
  AddShelf({2.9f, 0, 0}, 5);  // no preset node
  p.name = "Third";
  p.position = {5.8f, 0, 0};
  p.itemData.items = {sort::NodeItemType::Green};
  content::BuildShelf(p, managerGo->transform());
  Activate();

  struct Announced {
    glm::vec3 pos;
    std::size_t items;
    std::string shelf;
  };
  std::vector<Announced> got;
  auto token = shelves::ShelfManager::CreateShelfNode.Add(
      [&](glm::vec3 pos, sort::NodeItemData data, shelves::Shelf* s) {
        got.push_back({pos, data.items.size(), s->gameObject()->name});
      });
  manager->CreateShelfNodes();
  // The event is static and the handler captures got by reference, so it must be removed before
  // got goes out of scope.
  shelves::ShelfManager::CreateShelfNode.Remove(token);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].shelf, "First");
  EXPECT_EQ(got[0].items, 2u);
  EXPECT_EQ(got[1].shelf, "Third");
  EXPECT_EQ(got[1].items, 1u);
  // The place transform centres a six-slot row on the shelf.
  EXPECT_NEAR(got[1].pos.x, 5.8f - 2.5f * content::kSlotSpacing, 1e-5f);
}

// ---- materials ----

TEST_F(ShelfTest, HoverAndCantPlaceMaterialsComeFromTheMaterialAsset) {
  shelves::Shelf* shelf = AddShelf({0, 0, 0}, 5);
  ASSERT_TRUE(shelf->materialData);
  EXPECT_EQ(shelf->materialData->normal->name, "ShelfNormal");
  EXPECT_EQ(shelf->materialData->hover->name, "ShelfHover");
  EXPECT_EQ(shelf->materialData->cantPlace->name, "ShelfCantPlace");
  shelf->SetHoverMaterial();
  // Compares pointers: the shelf must show the asset's own material object, not an equal copy.
  EXPECT_EQ(MaterialOf(shelf), shelf->materialData->hover.get());
  shelf->SetCantPlaceMaterial();
  EXPECT_EQ(MaterialOf(shelf), shelf->materialData->cantPlace.get());
  shelf->SetNormalMaterial();
  EXPECT_EQ(MaterialOf(shelf), shelf->materialData->normal.get());
}

TEST_F(ShelfTest, BadMaterialAssetsAreLoggedAndFallBackEntryByEntry) {
  testsupport::TempDir dir;
  struct AssetsHere {
    // The path is global, so the destructor resets it even when a failed ASSERT returns early.
    // Being declared after dir, this object is destroyed first, and the path stops pointing at the
    // directory before dir goes.
    explicit AssetsHere(const std::string& path) { engine::Application::SetAssetsPath(path); }
    ~AssetsHere() { engine::Application::SetAssetsPath(""); }
  } assetsHere(dir.path());
  // Here normal is complete, hover has a colour of the wrong type and no name, and cantPlace is
  // absent; the last two must fall back without costing the first.
  engine::Files::WriteTextAtomic(dir.path() + "/Partial.json",
                           R"({"normal": {"name": "Stone", "color": [0.1, 0.2, 0.3]}, "hover": {"color": "green"}})");
  engine::Files::WriteTextAtomic(dir.path() + "/Broken.json", "{\"normal\": ");
  testsupport::LogRecorder log;
  auto partial = shelves::ShelfMaterialDataSo::Load("Partial");
  EXPECT_EQ(partial->normal->name, "Stone");
  EXPECT_FLOAT_EQ(partial->normal->color().b, 0.3f);
  EXPECT_FLOAT_EQ(partial->normal->color().a, 1.0f);
  EXPECT_EQ(partial->hover->name, "ShelfHover");
  EXPECT_EQ(partial->cantPlace->name, "ShelfCantPlace");
  EXPECT_TRUE(log.Contains("entry \"hover\""));
  EXPECT_TRUE(log.Contains("entry \"cantPlace\": missing"));
  for (const char* name : {"Broken", "Missing"}) {
    SCOPED_TRACE(name);
    auto fallback = shelves::ShelfMaterialDataSo::Load(name);
    ASSERT_TRUE(fallback->normal && fallback->hover && fallback->cantPlace);
    // The log is not cleared between the passes, but the message carries the quoted asset name, so
    // one pass cannot succeed on the other's line.
    EXPECT_TRUE(log.Contains(std::string("\"") + name + "\""));
  }
}

}  // namespace
