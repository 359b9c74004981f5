/*
 * Loads registered level scenes and checks that stored preferences, on-screen texts and input
 * state agree as upgrades are bought and a level is won. Each test writes its preferences before
 * loading the scene and runs 30 frames before looking objects up, so the scene starts from those
 * values. Purchases go through taps at screen positions, while the win is triggered by a direct
 * call. Board statics and the scene registry outlive a single test, so the fixture resets them
 * around each one.
 */
#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <vector>

#include "board/InputHandler.h"
#include "board/Shelf.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/ui/EconomyUIBuilder.h"
#include "economy/CurrencyUI.h"
#include "economy/IncrementalManager.h"
#include "economy/UpgradesPanel.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Graphic.h"
#include "shell/InGameUI.h"
#include "shell/ShellStatics.h"
#include "shell/UIManager.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {
namespace inc = QuarnLoft::UI::Scripts::IncrementalUI;
using Quarn::Loft::UI::Currency::CurrencyUI;
using Quarn::Loft::UI::Currency::UpgradesPanel;

// The authored game scene of level 1, played through the scripted pointer.
class GameScenePurchaseTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    content::RegisterGameScenes();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
  // Taps the centre of the component's graphic, so the component's own object must carry a
  // Graphic. A failed assertion here leaves only this helper, and the calling test runs on.
  static void TapOn(const engine::Component* c) {
    auto* graphic = c->GetComponent<engine::ui::Graphic>();
    ASSERT_NE(graphic, nullptr);
    engine::ScriptedPointer p;
    p.TapAt(graphic->ScreenRect().center()).Wait(2);
    p.Play();
  }
  // Gives null both when no object has the name and when the object has no Button, so one null
  // check in the caller covers both.
  static engine::ui::Button* Named(const char* name) {
    auto* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
  }
};

TEST_F(GameScenePurchaseTest, BuyingAnUpgradeInTheGameScene) {
  // 15 pays the first price of 10 and leaves 5, which is short of the next price of 12, so one
  // purchase succeeds and the second is refused.
  engine::PlayerPrefs::SetFloat("PlayerMoney", 15.0f);
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(30);
  auto* counter = dynamic_cast<CurrencyUI*>(Quarn::Loft::UI::UIManager::Instance()->CurrencyUI());
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->MoneyText()->text, "15 ");
  auto* input = Main::Scripts::Input::InputHandler::Instance();
  ASSERT_NE(input, nullptr);
  // Input must be open beforehand, otherwise the later check that the panel blocks it would prove
  // nothing.
  ASSERT_TRUE(input->CanHandle());

  auto* open = Named(content::ui::kUpgradesButtonName);
  ASSERT_NE(open, nullptr);
  TapOn(open);
  auto* panel = engine::FindObjectOfType<UpgradesPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_FALSE(input->CanHandle()) << "no drags under the panel";

  auto* manager = inc::IncrementalManager::Instance();
  ASSERT_NE(manager, nullptr);
  auto* add = manager->GetUpgradeCard(UpgradeType::Add);
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->IsDimmed());
  EXPECT_EQ(add->priceText->text, "$10 ");
  TapOn(add->currencyButton.Get());
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("PlayerMoney"), 5.0f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 1);
  // The stored index counts from 0 and the label from 1, so index 1 reads as level 2.
  EXPECT_EQ(add->levelText->text, "Lv.2");
  EXPECT_EQ(add->priceText->text, "$12 ");
  EXPECT_TRUE(add->IsDimmed()) << "5 left, the next level costs 12";
  // The store is checked right after the tap, but the counter's text gets two seconds to catch up
  // with it.
  RunFor(2.0f);
  EXPECT_EQ(counter->MoneyText()->text, "5 ");

  TapOn(add->currencyButton.Get());  // refused
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("PlayerMoney"), 5.0f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 1);

  ASSERT_NE(panel->closeButton.Get(), nullptr);
  TapOn(panel->closeButton.Get());
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_TRUE(input->CanHandle());
}

// What the upgrades change in a real level: Add lowers the padlocks the board is built with
// (level 4's Ladder locks at 8, 16 and 24, at Add's x2 level), Income multiplies the win's reward
// (x2), shown on the success screen and stored once.
TEST_F(GameScenePurchaseTest, AddLowersTheLocksAndIncomeMultipliesTheReward) {
  engine::PlayerPrefs::SetInt("UpgradeIndex_Add", 3);
  engine::PlayerPrefs::SetInt("UpgradeIndex_Income", 2);
  // A purse that isn't empty shows that the reward is added to it: 7 + 100 x 2 = 207.
  engine::PlayerPrefs::SetFloat("PlayerMoney", 7.0f);
  engine::PlayerPrefs::SetInt("CurrentLevel", 4);
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(4));
  RunFrames(30);
  std::vector<int> locks;
  for (auto* shelf : engine::FindObjectsOfType<Main::Scripts::Sort::Shelf::Shelf>())
    if (shelf->isLocked) locks.push_back(shelf->score);
  // Sorting makes the comparison independent of the order in which shelves are found; halving 8,
  // 16 and 24 gives 4, 8 and 12.
  std::sort(locks.begin(), locks.end());
  EXPECT_EQ(locks, (std::vector<int>{4, 8, 12}));
  auto* ui = Quarn::Loft::UI::UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  ui->SuccessGame();
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("PlayerMoney"), 207.0f);
  // The paid reward is the win's share alone, without the 7 already stored.
  EXPECT_EQ(ui->PaidReward(), 200.0f);
  ui->SuccessGame();  // a second full bar pays nothing more
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("PlayerMoney"), 207.0f);
  auto* amount = engine::GameObject::Find(Quarn::Loft::UI::InGame::InGameUI::RewardTextName);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->GetComponent<engine::ui::Text>()->text, "+200");
}

}  // namespace
