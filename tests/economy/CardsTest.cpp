/*
 * Drives the upgrade cards through their buttons and compares the stored money, the stored level
 * and what the card shows. Each test begins with Build, whose argument is the starting money, and
 * opens the panel before it clicks a card. A card's level is an index kept in PlayerPrefs, so a
 * test can jump to a level by writing the index and calling UpdateCardData to make the card read
 * it. The add card ends after its last value, while the income card ends by its row of bars. The
 * last tests cover the manager's lookup by type and the canvases that the panel switches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/IncrementalCard.h"
#include "economy/IncrementalManager.h"
#include "engine/render/Haptics.h"
#include "support/LogRecorder.h"
#include "tests/economy/EconomyFixture.h"

namespace {
using namespace economytest;
namespace inc = QuarnLoft::UI::Scripts::IncrementalUI;
using Quarn::Loft::Haptic::HapticType;

class CardsTest : public EconomyTest {
 protected:
  // Both accessors read `ui`, so they are for use after Build.
  inc::IncrementalFiniteCard* add() const { return ui.upgrades.addCard; }
  inc::IncrementalLevelBarCard* income() const { return ui.upgrades.incomeCard; }
  static int ShownBars(const inc::IncrementalLevelBarCard* card) {
    int n = 0;
    // Counts by each bar's own active flag, which can be read while the panel is closed.
    for (const auto& bar : card->levelBarObjects) n += bar->activeSelf() ? 1 : 0;
    return n;
  }
  void Open() {
    Click(ui.upgradesButton);
    ASSERT_TRUE(ui.upgrades.panel->IsOpen());
  }
};

TEST_F(CardsTest, ABuySpendsThePriceRaisesTheStoredLevelAndShowsTheNextPrice) {
  Build(30.0f);
  Open();
  EXPECT_EQ(add()->priceText->text, "$10 ");
  // The label is the stored index plus one: index 0 reads Lv.1, and after a purchase index 1 reads
  // Lv.2.
  EXPECT_EQ(add()->levelText->text, "Lv.1");
  EXPECT_FALSE(add()->IsDimmed());
  int purchases = 0;
  add()->OnCurrency([&] { ++purchases; });
  Click(add()->currencyButton.Get());
  // 30 less the price of 10. The stored sum is right at once, while the counter's text is checked
  // only after two seconds have run.
  EXPECT_EQ(Stored(), 20.0f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 1);
  EXPECT_EQ(add()->priceText->text, "$12 ");
  EXPECT_EQ(add()->levelText->text, "Lv.2");
  EXPECT_EQ(purchases, 1);
  EXPECT_EQ(engine::Haptics::LastPreset(), static_cast<int>(HapticType::MediumImpact));
  RunFor(2.0f);
  EXPECT_EQ(Shown(), "20 ");
  // OnCurrency replaces the callback rather than adding to it.
  int other = 0;
  add()->OnCurrency([&] { ++other; });
  Click(add()->currencyButton.Get());
  EXPECT_EQ(purchases, 1);
  EXPECT_EQ(other, 1);
  // The second purchase costs the 12 shown after the first: 20 - 12 = 8.
  EXPECT_EQ(Stored(), 8.0f);
}

TEST_F(CardsTest, AShortPurseDimsTheCardAndATapOnItOnlyPlaysTheRefusal) {
  Build(5.0f);
  Open();
  EXPECT_TRUE(add()->IsDimmed());
  EXPECT_TRUE(income()->IsDimmed());
  // Cleared after the panel has opened, so that only what the tap itself causes is recorded.
  moneyEvents = 0;
  engine::Haptics::ClearRecord();
  Click(add()->currencyButton.Get());
  EXPECT_EQ(Stored(), 5.0f);
  EXPECT_EQ(moneyEvents, 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 0);
  EXPECT_EQ(engine::Haptics::LastPreset(), static_cast<int>(HapticType::HeavyImpact));
  // Money arriving lifts the dim through the stored-money event.
  counter->AddMoney(5.0f);
  EXPECT_FALSE(add()->IsDimmed());
  EXPECT_TRUE(income()->IsDimmed()) << "income's first level costs 20";
}

TEST_F(CardsTest, AFiniteCardIsMaxedAtTheEndOfItsValuesAndStaysDimmedWhateverTheMoney) {
  Build(0.0f);
  // Index 5 is the last of the six values, so one purchase is still left. The index is written
  // behind the card's back, and UpdateCardData below makes the card pick it up.
  engine::PlayerPrefs::SetInt("UpgradeIndex_Add", 5);
  GameEconomy::AdjustPlayerMoney(1000.0f);
  add()->UpdateCardData();
  EXPECT_FALSE(add()->IsMaxedOut());
  EXPECT_FALSE(add()->IsDimmed());
  Open();
  Click(add()->currencyButton.Get());  // index 5 -> 6, the end of the six values
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 6);
  EXPECT_TRUE(add()->IsMaxedOut());
  EXPECT_TRUE(add()->maxText->activeSelf());
  for (const auto& go : add()->closeOnMax) EXPECT_FALSE(go->activeSelf());
  EXPECT_TRUE(add()->IsDimmed());
  const float stored = Stored();
  // The change of money would lift the dim on a card that was merely too dear; a maxed card has to
  // ignore it. The tap that follows must take nothing, so the whole million stays in the store.
  GameEconomy::AdjustPlayerMoney(1e6f);
  EXPECT_TRUE(add()->IsDimmed());
  Click(add()->currencyButton.Get());
  EXPECT_EQ(Stored(), stored + 1e6f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 6);
}

// The bars count the levels reached (level 1 shows one), so each purchase lights one more and the
// maximum, one index before the last bar, lights them all.
TEST_F(CardsTest, ALevelBarCardShowsOneBarPerLevelAndIsMaxedOneBeforeTheLastWithEveryBarLit) {
  Build(0.0f);
  ASSERT_EQ(income()->levelBarObjects.size(), 6u);
  struct Case {
    int index, bars;
    bool maxed;
  };
  // The bars lit are index + 1, held at six: index 3 lights four, and index 6, past the end, still
  // lights six. The maximum comes at index 5, where the finite card with as many values still has
  // one purchase to sell.
  for (const Case& c : std::vector<Case>{{0, 1, false}, {3, 4, false}, {4, 5, false}, {5, 6, true}, {6, 6, true}}) {
    engine::PlayerPrefs::SetInt("UpgradeIndex_Income", c.index);
    income()->UpdateCardData();
    EXPECT_EQ(ShownBars(income()), c.bars) << "index " << c.index;
    EXPECT_EQ(income()->IsMaxedOut(), c.maxed) << "index " << c.index;
    EXPECT_EQ(income()->maxText->activeSelf(), c.maxed) << "index " << c.index;
  }
}

TEST_F(CardsTest, ALevelBarCardWithTooFewBarsLogsTheErrorAndChangesNothingOnScreen) {
  Build(0.0f);
  engine::PlayerPrefs::SetInt("UpgradeIndex_Income", 2);
  income()->UpdateCardData();
  // Sets a known picture of three bars, so that the check after the error can tell "unchanged"
  // from "partly updated".
  ASSERT_EQ(ShownBars(income()), 3);
  income()->levelBarObjects.pop_back();  // five bars for six values
  engine::PlayerPrefs::SetInt("UpgradeIndex_Income", 5);
  testsupport::LogRecorder log;
  income()->SetLevel();
  EXPECT_TRUE(log.Contains("Max level should be less or equal than total level bar objects!"));
  // Still three, not the five bars that exist: the card refuses before it touches any of them.
  EXPECT_EQ(ShownBars(income()), 3);
  EXPECT_FALSE(income()->IsMaxedOut());
  EXPECT_FALSE(income()->maxText->activeSelf());
}

TEST_F(CardsTest, TheManagerFindsEachTypesCardAndADuplicateTypeStopsTheRegistration) {
  Build(0.0f);
  auto* manager = ui.upgrades.manager;
  EXPECT_EQ(manager->GetUpgradeCard(UpgradeType::Add), add());
  EXPECT_EQ(manager->GetUpgradeCard(UpgradeType::Income), income());
  EXPECT_EQ(manager->GetUpgradeData(UpgradeType::Income), income()->incrementalData.get());

  // Add, Add, Income: the second Add ends the registration, so Income is never registered.
  auto card = [](UpgradeType type) {
    // A bare card with only its type set is enough here, as the manager looks cards up by that
    // type.
    auto* go = engine::GameObject::Create("Card");
    return go->AddComponentWith<inc::IncrementalCard>([&](inc::IncrementalCard& c) {
      c.incrementalData = std::make_shared<inc::IncrementalData>();
      c.incrementalData->upgradeType = type;
    });
  };
  auto* first = card(UpgradeType::Add);
  auto* second = card(UpgradeType::Add);
  auto* third = card(UpgradeType::Income);
  testsupport::LogRecorder log;
  // Created inactive, so the list is filled before activation lets the manager register from it.
  // The log recorder is already in place by then and catches the duplicate message.
  auto* dupes = engine::GameObject::Create("Dupes", nullptr, false)->AddComponentWith<inc::IncrementalManager>(
      [&](inc::IncrementalManager& m) { m.incrementalList = {first, second, third}; });
  dupes->gameObject()->SetActive(true);
  EXPECT_TRUE(log.Contains("duplicate key Add"));
  EXPECT_EQ(dupes->GetUpgradeCard(UpgradeType::Add), first);
  EXPECT_EQ(dupes->GetUpgradeCard(UpgradeType::Income), nullptr);
  EXPECT_EQ(dupes->GetUpgradeData(UpgradeType::Income), nullptr);
  // Checked after the lookups above, since it is asking for the unregistered type that logs this.
  EXPECT_TRUE(log.Contains("missing key Income"));
}

TEST_F(CardsTest, ThePanelOpensOverTheBoardAndClosesBackToThePlay) {
  Build(0.0f);
  EXPECT_FALSE(ui.upgrades.panel->IsCanvasEnable());
  Open();
  // Opening swaps the canvases: the panel's goes on and the in-game one goes off. Closing must
  // undo both, and the panel's open state is checked apart from its canvas.
  EXPECT_TRUE(ui.upgrades.panel->IsCanvasEnable());
  EXPECT_FALSE(ui.inGameUI->IsCanvasEnable());
  EXPECT_TRUE(counter->IsCanvasEnable()) << "the counter stays in view over the panel";
  Click(ui.upgrades.closeButton);
  EXPECT_FALSE(ui.upgrades.panel->IsOpen());
  EXPECT_FALSE(ui.upgrades.panel->IsCanvasEnable());
  EXPECT_TRUE(ui.inGameUI->IsCanvasEnable());
}

}  // namespace
