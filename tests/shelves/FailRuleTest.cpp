/*
 * Checks when the shelf manager declares the level lost, and that goal scores unlock shelves. The
 * fixture turns short tokens into shelves and a list of sizes into holders with waiting nodes. The
 * verdict tests then set two static flags of NodeAnimationManager, ask for the verdict through
 * CheckAllShelvesFull or the animation-ended event, and read it from the UI. A loss needs settled
 * animations, no pending clear or sort and no open panel.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board/NodeAnimationManager.h"
#include "board/ShelfManager.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "shell/LevelManager.h"
#include "shell/UIManager.h"
#include "support/ShelfScene.h"

namespace {

namespace shelves = Main::Scripts::Sort::Shelf;
namespace sort = Main::Scripts::Sort;
namespace holders = Main::Scripts::Sort::BookHolder;

class FailRuleTest : public testsupport::ShelfSceneTest {
 protected:
  // Shelves written as tokens: "5" a free shelf of capacity 5, "5L" locked, "5F" holding a node,
  // "5D" whose node was destroyed after a clear, "5M" holding five reds (a set that clears), "5U"
  // holding a node whose check is on its way and will sort it.
  void MakeShelves(const std::vector<std::string>& tokens) {
    MakeManager();
    float x = 0.0f;
    for (const std::string& t : tokens) {
      // std::stoi stops at the first character that is not a digit, so "9L" gives 9. A token
      // without a letter ends in its digit, which matches none of the kinds below and leaves a
      // free, unlocked shelf.
      const int capacity = std::stoi(t);
      const char kind = t.back();
      shelves::Shelf* shelf = AddShelf({x, 0, 0}, capacity, kind == 'L', 1000);
      x += 10.0f;  // apart: no neighbours, no search between them
      if (kind == 'F' || kind == 'D' || kind == 'M' || kind == 'U') {
        sort::Node* n = board->MakeNode(kind == 'M' ? "RRRRR" : kind == 'U' ? "G.G" : "GG");
        shelf->NodePlaced(n);
        // The node goes after it was placed, so the shelf had a node and must notice by itself
        // that it is gone.
        if (kind == 'D') engine::Destroy(n->gameObject());
        if (kind == 'U') n->StartCheckUpdateAction();
      }
    }
    Activate();
  }

  // Holders whose waiting nodes were built from contents of these sizes (0: an empty holder).
  void MakeHolders(const std::vector<int>& sizes) {
    // Created inactive so that the handler component gets its full list of holders before
    // SetActive wakes it.
    auto* go = engine::GameObject::Create("BookHolderHandler", nullptr, false);
    std::vector<engine::Ref<holders::BookHolder>> list;
    for (int size : sizes) {
      auto* h = engine::GameObject::Create("BookHolder", go->transform())->AddComponent<holders::BookHolder>();
      // Size 0 sets neither contents nor a node, which is what makes the holder empty.
      if (size > 0) {
        h->SetData(sort::NodeItemData{std::vector<sort::NodeItemType>(static_cast<std::size_t>(size),
                                                                      sort::NodeItemType::Red)});
        // The node shows fewer items than it was built from: the count comes from the contents.
        h->SetNode(board->MakeNode("R"));
      }
      list.emplace_back(h);
    }
    go->AddComponentWith<holders::BookHolderHandler>([&](holders::BookHolderHandler& handler) { handler.bookHolders = list; });
    go->SetActive(true);
  }
};

struct FailCase {
  const char* name;
  std::vector<std::string> shelves;
  std::vector<int> holderSizes;
  bool pathPlaying;
  bool recentClear;
  bool expectLost;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailRuleCases : public FailRuleTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailRuleCases, TheLevelIsLostWhenNoFreeUnlockedShelfTakesAnyWaitingNode) {
  const FailCase& c = GetParam();
  MakeShelves(c.shelves);
  // An empty list means no holder handler exists at all, which is a different case from {0, 0, 0},
  // where three holders are there but empty.
  if (!c.holderSizes.empty()) MakeHolders(c.holderSizes);
  // The flags are static and keep their last value, so every case sets both. They say "ended"
  // while the table says "playing" and "recent", hence the negation.
  sort::NodeAnimationManager::IsTotalAnimationEnded = !c.pathPlaying;
  sort::NodeAnimationManager::IsAllNodeAnimationEnded = !c.recentClear;
  manager->CheckAllShelvesFull();
  EXPECT_EQ(ui->HasFailed(), c.expectLost);
}

// One waiting node that fits is enough: with a free shelf of 5 and nodes of 4 and 6, the 4 fits
// and play goes on, while on a shelf of 3 neither does and the level is lost. Empty holders give
// no verdict while a shelf is free, but lose the level when none is.
const FailCase kFailCases[] = {
    {"FreeShelfOf5Takes4", {"5"}, {4, 6}, false, false, false},
    {"FreeShelfOf3TakesNeither4Nor6", {"3"}, {4, 6}, false, false, true},
    {"CountEqualToCapacityFits", {"3", "5"}, {5, 0, 0}, false, false, false},
    {"LockedShelvesDoNotCount", {"3", "9L"}, {4, 6}, false, false, true},
    {"OccupiedShelvesDoNotCount", {"3", "9F"}, {4, 6}, false, false, true},
    {"AShelfWhoseNodeWasDestroyedIsFree", {"3", "9D"}, {4, 6}, false, false, false},
    {"NoFreeShelfAndEmptyHolders", {"5F", "5L"}, {0, 0, 0}, false, false, true},
    {"NoFreeShelfAndNodesWaiting", {"5F", "5L"}, {2}, false, false, true},
    {"AFreeShelfAndEmptyHoldersGiveNoVerdict", {"3", "5F"}, {0, 0, 0}, false, false, false},
    {"NoHoldersAndAFreeShelfGiveNoVerdict", {"3"}, {}, false, false, false},
    {"NoVerdictWhileAPathPlays", {"3"}, {4, 6}, true, false, false},
    {"NoVerdictWithinThreeSecondsOfAClear", {"3"}, {4, 6}, false, true, false},
    {"NoVerdictWhileANodeHoldsASetThatClears", {"5M", "5L"}, {2}, false, false, false},
    {"NoVerdictWhileACheckWillStillSortANode", {"5U", "5L"}, {2}, false, false, false},
    {"APackedNodeWithNothingToClearHoldsNothingBack", {"5F", "5L"}, {2}, false, false, true},
};
// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, FailRuleCases, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(FailRuleTest, TheCheckRunsOnTheAnimationEndedEventAndLosesTheLevelOnce) {
  MakeInput();
  // Input is on beforehand, so the last check shows that losing the level is what turned it off.
  handler->SetCanHandleTrue();
  MakeShelves({"3"});
  MakeHolders({4, 6});
  int fails = 0;
  auto token = Quarn::Loft::SceneManagement::LevelManager::LevelFail.Add([&] { ++fails; });
  // The first event comes while a path still plays and must give no verdict; the next two come
  // with everything settled, and only one of them may count.
  sort::NodeAnimationManager::IsTotalAnimationEnded = false;
  sort::NodeAnimationManager::AnimationEndedAction.Raise();
  EXPECT_FALSE(ui->HasFailed());
  sort::NodeAnimationManager::IsTotalAnimationEnded = true;
  sort::NodeAnimationManager::IsAllNodeAnimationEnded = true;
  sort::NodeAnimationManager::AnimationEndedAction.Raise();
  sort::NodeAnimationManager::AnimationEndedAction.Raise();
  ui->SuccessGame();  // the first outcome counts
  // The listener writes to a local variable, so it is removed before the test returns.
  Quarn::Loft::SceneManagement::LevelManager::LevelFail.Remove(token);
  EXPECT_TRUE(ui->HasFailed());
  EXPECT_FALSE(ui->HasWon());
  EXPECT_EQ(fails, 1);
  EXPECT_FALSE(handler->CanHandle());
}

TEST_F(FailRuleTest, TheVerdictWaitsForAClearThatFreesAShelf) {
  // Every shelf is taken or locked, but the five reds clear, their node goes, and the waiting
  // node then fits: the level is not lost.
  MakeShelves({"5M", "5L"});
  MakeHolders({2});
  sort::NodeAnimationManager::IsTotalAnimationEnded = true;
  sort::NodeAnimationManager::IsAllNodeAnimationEnded = true;
  // Used only before the run below, during which the node is destroyed.
  sort::Node* node = manager->Shelves()[0]->ShelfNode();
  manager->CheckAllShelvesFull();
  EXPECT_FALSE(ui->HasFailed());
  // The call withholds the verdict and the node's check is under way afterwards; the clear then
  // happens as time runs.
  EXPECT_TRUE(node->IsChecking());
  int cleared = 0;
  // The counts are added up, so the total is right whether the clear is reported at once or in
  // parts.
  auto token = sort::Node::DestroyAction.Add([&](glm::vec3, sort::NodeItemType, float count) { cleared += static_cast<int>(count); });
  RunFor(1.5f);
  sort::Node::DestroyAction.Remove(token);
  EXPECT_EQ(cleared, 5);
  EXPECT_TRUE(manager->Shelves()[0]->IsEmpty());
  // Only 1.5 s have run, less than the three seconds for which a clear holds back the verdict.
  // With the flag set, the answer rests on the freed shelf of 5 taking the waiting node of 2.
  sort::NodeAnimationManager::IsAllNodeAnimationEnded = true;
  manager->CheckAllShelvesFull();
  EXPECT_FALSE(ui->HasFailed());
}

TEST_F(FailRuleTest, NoVerdictIsGivenBehindAnOpenPanel) {
  MakeShelves({"3"});
  MakeHolders({4, 6});
  sort::NodeAnimationManager::IsTotalAnimationEnded = true;
  sort::NodeAnimationManager::IsAllNodeAnimationEnded = true;
  // The type index only serves as the panel's key, so int will do. The position is already lost,
  // and the open panel alone holds the verdict back.
  ui->FocusPanel(std::type_index(typeid(int)));  // a full-screen panel over the board
  manager->CheckAllShelvesFull();
  EXPECT_FALSE(ui->HasFailed());
  ui->UnfocusPanel();
  manager->CheckAllShelvesFull();
  EXPECT_TRUE(ui->HasFailed());
}

TEST_F(FailRuleTest, GoalReportsUnlockShelvesAtTheirScore) {
  MakeManager();
  shelves::Shelf* at30 = AddShelf({0, 0, 0}, 5, true, 30);
  shelves::Shelf* at60 = AddShelf({10, 0, 0}, 5, true, 60);
  shelves::Shelf* off = AddShelf({20, 0, 0}, 5, true, 30);
  Activate();
  // It has the same unlock score as `at30`, so being disabled is the only difference between them.
  off->SetEnabled(false);
  sort::Goal::GoalBar::GoalUpdate.Raise(25.0f);
  EXPECT_TRUE(at30->isLocked);
  // Reaching the score exactly is enough: 25 leaves the shelf locked and 30 opens it. The later 75
  // opens the 60 shelf although 60 itself was not reported.
  sort::Goal::GoalBar::GoalUpdate.Raise(30.0f);
  EXPECT_FALSE(at30->isLocked);
  EXPECT_FALSE(at30->lockObject->activeSelf());
  EXPECT_TRUE(at60->isLocked);
  EXPECT_TRUE(off->isLocked);  // a disabled shelf hears nothing
  sort::Goal::GoalBar::GoalUpdate.Raise(75.0f);
  EXPECT_FALSE(at60->isLocked);
}

}  // namespace
