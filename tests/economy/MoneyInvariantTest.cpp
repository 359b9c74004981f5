#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "economy/IncrementalCard.h"
#include "economy/UpgradeEffects.h"
#include "shell/UIManager.h"
#include "engine/core/Engine.h"
#include "tests/economy/EconomyFixture.h"

namespace {
using namespace economytest;
namespace inc = QuarnLoft::UI::Scripts::IncrementalUI;

// Money earned = money stored: over seeded runs of adds (plain, animated, flying), spends (some
// refused), card purchases (some refused), won levels (paid the reward times the Income upgrade's
// value, once per level however often the bar fills) and quits in the middle of animations, the store always
// holds the ledger's sum, every accepted change is announced once, no refused one is, and once the
// animations settle the counter shows the stored amount. Amounts are whole or half units, which a
// float holds exactly at these sizes, so the comparison is exact.
TEST_F(EconomyTest, MoneyEarnedEqualsMoneyStoredOverSeededRuns) {
  constexpr int kRuns = 8, kSteps = 30;
  for (int run = 0; run < kRuns; ++run) {
    std::mt19937 rng(1000u + static_cast<unsigned>(run));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto amount = [&] { return static_cast<float>(pick(0, 400)) * 0.5f; };

    engine::PlayerPrefs::DeleteAll();
    // Income bought up to a random level, damaged stores past its end included.
    engine::PlayerPrefs::SetInt("UpgradeIndex_Income", pick(0, 8));
    Build(0.0f);
    bool wonHere = false;
    double ledger = 0.0;
    int expectedEvents = 0;
    moneyEvents = 0;
    std::ostringstream trail;
    for (int step = 0; step < kSteps; ++step) {
      const int op = pick(0, 7);
      if (op == 0 || op == 1) {
        const float a = amount();
        trail << (op ? "add " : "animated add ") << a << "; ";
        if (op) counter->AddMoney(a);
        else counter->AddMoney(a, true);
        ledger += a;
        ++expectedEvents;
      } else if (op == 2) {
        const float a = amount();
        const bool multiple = pick(0, 1) == 1;
        trail << "flying add " << a << (multiple ? " multiple; " : "; ");
        counter->AddMoney(a, glm::vec3(pick(-3, 3), 0, pick(-3, 3)), multiple);
        if (a != 0.0f) {
          ledger += a;
          ++expectedEvents;
        }
      } else if (op == 3) {
        const float s = static_cast<float>(pick(0, static_cast<int>(ledger * 3.0) + 2)) * 0.5f;
        trail << "spend " << s << "; ";
        const bool taken = counter->SpendMoney(s, pick(0, 1) == 1);
        EXPECT_EQ(taken, s <= ledger) << trail.str();
        if (taken) {
          ledger -= s;
          ++expectedEvents;
        }
      } else if (op == 4) {
        inc::IncrementalCard* card = pick(0, 1) ? static_cast<inc::IncrementalCard*>(ui.upgrades.addCard)
                                                : static_cast<inc::IncrementalCard*>(ui.upgrades.incomeCard);
        const auto price = card->incrementalData->CurrentPrice();
        const auto index = card->incrementalData->CurrentIndex();
        const bool affordable = !card->IsDimmed();
        trail << "buy " << UpgradeTypeName(card->incrementalData->upgradeType) << " at " << price << "; ";
        card->CurrencyPurchase();
        if (affordable) {
          EXPECT_LE(price, ledger) << trail.str();
          ledger -= price;
          ++expectedEvents;
          EXPECT_EQ(card->incrementalData->CurrentIndex(), index + 1) << trail.str();
        } else {
          EXPECT_EQ(card->incrementalData->CurrentIndex(), index) << trail.str();
        }
      } else if (op == 5) {
        trail << "quit; ";
        engine::Engine::Reset();
        engine::PlayerPrefs::Close_();
        Quarn::Loft::Economy::ResetEconomyStatics();
        Quarn::Loft::ResetShellStatics();
        Build(Stored());  // the next start reads the store as it was left
        moneyEvents = expectedEvents;
        wonHere = false;
      } else if (op == 7) {
        const float reward = 100.0f * inc::UpgradeEffects::WinRewardMultiplier();
        trail << "win" << (wonHere ? " again" : "") << " at x" << reward / 100.0f << "; ";
        Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
        if (!wonHere) {
          ledger += reward;
          ++expectedEvents;
        }
        wonHere = true;
      } else {
        trail << "wait; ";
        RunFrames(pick(10, 60));
      }
      ASSERT_EQ(static_cast<double>(Stored()), ledger) << "run " << run << ": " << trail.str();
      ASSERT_EQ(moneyEvents, expectedEvents) << "run " << run << ": " << trail.str();
      ASSERT_GE(Stored(), 0.0f);
      RunFrames(pick(0, 12));
    }
    RunFor(3.0f);
    EXPECT_EQ(Shown(), Format(Stored())) << "run " << run << ": " << trail.str();
    engine::Engine::Reset();
    Quarn::Loft::Economy::ResetEconomyStatics();
    Quarn::Loft::ResetShellStatics();
  }
}

}  // namespace
