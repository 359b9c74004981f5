#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "economy/GameEconomy.h"
#include "economy/MoneyIconGroup.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "shell/UIManager.h"
#include "support/LogRecorder.h"
#include "tests/economy/EconomyFixture.h"

namespace {
using namespace economytest;
using Quarn::Loft::UI::UIManager;

TEST_F(EconomyTest, TheCounterShowsTheStoredAmountFromTheStart) {
  Build(1500.0f);
  EXPECT_EQ(Shown(), "1.5K");
  EXPECT_EQ(UIManager::Instance()->CurrencyUI(), counter);
}

TEST_F(EconomyTest, AdjustmentsClampAtZeroAndEveryStoredChangeIsAnnounced) {
  struct Case {
    float stored, amount, expected;
    int events;
  };
  const std::vector<Case> cases = {
      {10.0f, 5.0f, 15.0f, 1},
      {10.0f, -25.0f, 0.0f, 1},  // below zero stores exactly 0, and still tells
      {10.0f, -10.0f, 0.0f, 1},
      {0.0f, 0.0f, 0.0f, 1},
      {10.0f, NAN, 10.0f, 0},  // refused: a NaN would eat the purse
      {10.0f, INFINITY, 10.0f, 0},
  };
  for (const auto& c : cases) {
    engine::PlayerPrefs::SetFloat("PlayerMoney", c.stored);
    int events = 0;
    auto token = GameEconomy::OnPlayerMoneyUpdate.Add([&] { ++events; });
    GameEconomy::AdjustPlayerMoney(c.amount);
    GameEconomy::OnPlayerMoneyUpdate.Remove(token);
    EXPECT_EQ(Stored(), c.expected) << c.stored << " + " << c.amount;
    EXPECT_EQ(events, c.events) << c.stored << " + " << c.amount;
  }
  EXPECT_TRUE(GameEconomy::HasPlayerEnoughMoney(10.0f) == (Stored() >= 10.0f));
}

TEST_F(EconomyTest, ASpendTakesWhatIsStoredOrRefusesAndChangesNothing) {
  struct Case {
    float stored, amount;
    bool taken;
    int icons;  // falling from the counter when animated
  };
  const std::vector<Case> cases = {
      {10.0f, 10.0f, true, 6},   // exactly the stored amount
      {10.0f, 4.0f, true, 4},
      {10.0f, 0.5f, true, 1},
      {10.0f, 10.5f, false, 0},  // short
      {0.0f, 1.0f, false, 0},
      {10.0f, -5.0f, false, 0},  // a spend never gives money
  };
  for (const auto& c : cases) {
    Build(c.stored);
    testsupport::LogRecorder log;
    moneyEvents = 0;
    EXPECT_EQ(counter->SpendMoney(c.amount, true), c.taken) << c.amount;
    EXPECT_EQ(Stored(), c.taken ? c.stored - c.amount : c.stored) << c.amount;
    EXPECT_EQ(moneyEvents, c.taken ? 1 : 0) << c.amount;
    EXPECT_EQ(engine::Tweens::IsTweening(CurrencyUI::MoneyAnimationId), c.taken) << c.amount;
    if (!c.taken && c.amount >= 0.0f) {
      EXPECT_TRUE(log.Contains("Not enough money")) << c.amount;
    }
    RunFor(0.7f);  // every icon has left the counter (one per 0.1 s)
    EXPECT_EQ(ActiveIcons(counter->target.Get()), c.icons) << c.amount;
    RunFor(2.0f);
    EXPECT_EQ(Shown(), Format(Stored())) << c.amount;
    EXPECT_EQ(ActiveIcons(), 0) << "every falling icon fades out and goes";
    engine::Engine::Reset();
    Quarn::Loft::Economy::ResetEconomyStatics();
    Quarn::Loft::ResetShellStatics();
  }
}

TEST_F(EconomyTest, FlyingAddsStoreAtOnceAndSendOneIconPerUnitUpToTen) {
  struct Case {
    float amount;
    bool multiple;
    int icons;
    float landed;  // what the landed icons count up on the way (the store holds the exact amount)
  };
  const std::vector<Case> cases = {
      {3.5f, true, 4, 4.0f},  // 3.5 icons launch as 4, each worth 3.5 / 3.5
      {3.5f, false, 1, 3.5f},
      {25.0f, true, 10, 25.0f},
      {0.5f, true, 1, 0.5f},
      {2.5f, true, 3, 3.0f},
  };
  for (const auto& c : cases) {
    Build(10.0f);
    counter->AddMoney(c.amount, glm::vec3(0.0f), c.multiple);
    EXPECT_EQ(Stored(), 10.0f + c.amount) << c.amount;
    EXPECT_EQ(Shown(), Format(10.0f)) << "shown only as the icons land";
    RunFor(0.5f);
    EXPECT_EQ(ActiveIcons(), c.icons) << c.amount << (c.multiple ? " multiple" : "");
    RunFor(2.0f);
    EXPECT_EQ(ActiveIcons(), 0) << c.amount;
    EXPECT_FLOAT_EQ(counter->CurrentMoney(), 10.0f + c.landed) << c.amount;
    EXPECT_EQ(Stored(), 10.0f + c.amount);
    EXPECT_EQ(Shown(), Format(10.0f + c.amount)) << c.amount;
    engine::Engine::Reset();
    Quarn::Loft::Economy::ResetEconomyStatics();
    Quarn::Loft::ResetShellStatics();
  }
}

TEST_F(EconomyTest, AFlyingAddOfZeroDoesNothingAtAll) {
  Build(10.0f);
  counter->AddMoney(5.0f);  // a plain add first, so that the counter's fields hold something
  RunFrames(2);
  const float current = counter->CurrentMoney(), next = counter->NextMoney();
  const std::string shown = Shown();
  moneyEvents = 0;
  counter->AddMoney(0.0f, glm::vec3(0.0f), true);
  counter->AddMoney(0.0f, glm::vec3(0.0f), false);
  RunFor(0.5f);
  EXPECT_EQ(moneyEvents, 0);
  EXPECT_EQ(ActiveIcons(), 0);
  EXPECT_EQ(Stored(), 15.0f);
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(counter->CurrentMoney(), current);
  EXPECT_EQ(counter->NextMoney(), next);
}

TEST_F(EconomyTest, AnAnimatedAddStoresFirstThenFliesTheGroupAndShowsTheAmountNearTheEnd) {
  Build(0.0f);
  auto* group = counter->GetMoneyIconGroup();
  ASSERT_NE(group, nullptr);
  counter->AddMoney(100.0f, true);
  EXPECT_EQ(Stored(), 100.0f);
  RunFrames(1);
  ASSERT_EQ(group->Anims().size(), static_cast<std::size_t>(content::ui::kWinIcons));
  for (const auto& icon : group->Anims()) EXPECT_TRUE(icon->gameObject()->activeSelf());
  RunFor(1.1f);  // before five sixths of 1.5 s
  EXPECT_EQ(Shown(), Format(0.0f));
  RunFor(0.3f);
  EXPECT_EQ(Shown(), Format(100.0f));
  RunFor(0.4f);  // the icons have landed on the counter icon, hidden, and gone home
  for (const auto& icon : group->Anims()) {
    EXPECT_FALSE(icon->gameObject()->activeSelf());
    EXPECT_EQ(icon->transform()->position(), icon->StartPos());
  }
  RunFor(1.0f);
  EXPECT_EQ(counter->target->localScale(), glm::vec3(1.0f)) << "the punched counter icon is set back";
}

// The win's 100 is in the store before a single icon has moved, so a quit in the middle of the
// flight loses nothing, and the next start neither loses nor repeats it.
TEST_F(EconomyTest, TheWinsRewardIsStoredOnceEvenIfTheAppQuitsDuringTheFlight) {
  Build(0.0f);
  UIManager::Instance()->SuccessGame();
  EXPECT_EQ(Stored(), 100.0f);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
  RunFrames(20);  // icons in the air
  EXPECT_EQ(Shown(), Format(0.0f));
  UIManager::Instance()->SuccessGame();  // the bar filling again
  EXPECT_EQ(Stored(), 100.0f);

  engine::Engine::Reset();  // the app goes away mid-flight
  engine::PlayerPrefs::Close_();
  Quarn::Loft::Economy::ResetEconomyStatics();
  Quarn::Loft::ResetShellStatics();
  EXPECT_EQ(Stored(), 100.0f);

  Build(Stored());
  RunFor(3.0f);
  EXPECT_EQ(Stored(), 100.0f);
  EXPECT_EQ(Shown(), "100 ");
  UIManager::Instance()->SuccessGame();
  EXPECT_EQ(Stored(), 200.0f);
}

// A win's level counters and its reward are one stored event: a process killed right after the
// reward was written, but before the win was over, keeps neither; one killed after it keeps both.
TEST_F(EconomyTest, AWinsLevelCountersAndRewardAreStoredTogether) {
  for (bool killInside : {true, false}) {
    SCOPED_TRACE(killInside ? "killed inside the win" : "killed after the win");
    Build(0.0f);
    PlayerPrefKeys::SetCurrentLevel(1);
    PlayerPrefKeys::SetReachedLevel(1);
    engine::PlayerPrefs::Close_();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (killInside)
        Quarn::Loft::Economy::GameEconomy::OnPlayerMoneyUpdate.Add([] { ::kill(::getpid(), SIGKILL); });
      UIManager::Instance()->SuccessGame();
      ::kill(::getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    engine::PlayerPrefs::Close_();
    EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), killInside ? 1 : 2);
    EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), killInside ? 1 : 2);
    EXPECT_EQ(Stored(), killInside ? 0.0f : 100.0f);
    engine::Engine::Reset();
  }
}

// A purchase's price and its upgrade are one stored event too. Over seeded runs of purchases in a
// process killed at a random point (inside a purchase, between its money and its level, or after
// one), the store always holds both halves of every purchase or neither: the money missing from the
// purse is exactly the price of the levels stored. Before, a kill between them kept 990 money and
// no upgrade.
TEST_F(EconomyTest, APurchasesPriceAndUpgradeAreStoredTogetherWhateverTheKill) {
  namespace inc = QuarnLoft::UI::Scripts::IncrementalUI;
  constexpr float kPurse = 1000.0f;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int purchases = std::uniform_int_distribution<int>(1, 6)(rng);
    const bool killInside = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
    std::vector<int> cards;
    for (int i = 0; i < purchases; ++i) cards.push_back(std::uniform_int_distribution<int>(0, 1)(rng));
    engine::PlayerPrefs::DeleteAll();
    Build(kPurse);
    engine::PlayerPrefs::Close_();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < purchases; ++i) {
        if (killInside && i == purchases - 1)
          GameEconomy::OnPlayerMoneyUpdate.Add([] { ::kill(::getpid(), SIGKILL); });
        inc::IncrementalCard* card = cards[static_cast<std::size_t>(i)] ? static_cast<inc::IncrementalCard*>(ui.upgrades.addCard)
                                                                        : static_cast<inc::IncrementalCard*>(ui.upgrades.incomeCard);
        card->CurrencyPurchase();
      }
      ::kill(::getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    engine::PlayerPrefs::Close_();
    const int add = engine::PlayerPrefs::GetInt("UpgradeIndex_Add");
    const int income = engine::PlayerPrefs::GetInt("UpgradeIndex_Income");
    EXPECT_EQ(add + income, killInside ? purchases - 1 : purchases);
    double paid = 0.0;
    for (auto* card : {static_cast<inc::IncrementalCard*>(ui.upgrades.addCard),
                       static_cast<inc::IncrementalCard*>(ui.upgrades.incomeCard)}) {
      const int bought = card->incrementalData->CurrentIndex();
      for (int level = 0; level < bought; ++level) {
        card->incrementalData->SetCurrentIndex(level);
        paid += card->incrementalData->CurrentPrice();
      }
      card->incrementalData->SetCurrentIndex(bought);
    }
    EXPECT_EQ(Stored(), kPurse - static_cast<float>(paid));
    engine::Engine::Reset();
  }
}

TEST_F(EconomyTest, WithoutAMoneyCounterTheWinStillStoresItsReward) {
  PlayerPrefKeys::SetCurrentLevel(1);
  auto* manager = engine::GameObject::Create("UIManager")->AddComponent<UIManager>();
  testsupport::LogRecorder log;
  manager->SuccessGame();
  EXPECT_EQ(Stored(), 100.0f);
}

}  // namespace
