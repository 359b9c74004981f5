/*
 * Exercises the debug panel's money buttons inside the running game, with real taps and holds, and
 * checks both the stored money and the counter's text. SetUp has to go in order: statics are reset
 * and scenes registered before the game starts, and the panel can be opened only once the splash
 * has handed over to the level. The tests find buttons by their visible label and expect the purse
 * to start at zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/GameScene.h"
#include "content/ui/DebugMoney.h"
#include "content/ui/DebugPanel.h"
#include "content/ui/ShellScenes.h"
#include "economy/CurrencyUI.h"
#include "economy/GameEconomy.h"
#include "economy/MoneyFormatter.h"
#include "engine/core/Input.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "monetization/MonetizationStatics.h"
#include "shell/UIManager.h"
#include "tests/shell/ShellFixture.h"

namespace {
using content::ui::DebugPanel;
using Quarn::Loft::Economy::GameEconomy;

class DebugMoneyTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    QuarnLoft::Monetization::ResetMonetizationStatics();
    Quarn::Loft::Economy::ResetEconomyStatics();
    content::ui::RegisterShellScenes();
    content::RegisterGameScenes();
    content::ui::StartGame();
    RunFor(2.5f);  // the splash hands over to level 1
    ASSERT_NE(DebugPanel::Instance(), nullptr);
    DebugPanel::Instance()->Open();
    RunFrames(1);
  }
  void TearDown() override {
    ShellTest::TearDown();
    QuarnLoft::Monetization::ResetMonetizationStatics();
  }
  // Finds a button by its exact label text, or returns null. Inactive labels are searched too, and
  // the object's name must begin with Debug_, so a game button with the same text is not picked
  // up.
  static engine::ui::Button* Labelled(const std::string& text) {
    for (auto* b : engine::FindObjectsOfType<engine::ui::Button>()) {
      auto* label = b->GetComponentInChildren<engine::ui::Text>(true);
      if (label && label->text == text && b->gameObject()->name.rfind("Debug_", 0) == 0) return b;
    }
    return nullptr;
  }
  static glm::vec2 Centre(engine::ui::Button* b) { return b->GetComponent<engine::ui::Graphic>()->ScreenRect().center(); }
};

TEST_F(DebugMoneyTest, TheOneOffButtonsAddThroughTheCounter) {
  auto* counter = dynamic_cast<Quarn::Loft::UI::Currency::CurrencyUI*>(Quarn::Loft::UI::UIManager::Instance()->CurrencyUI());
  ASSERT_NE(counter, nullptr);
  struct Case {
    const char* label;
    float added;
  };
  float expected = 0.0f;
  // The purse adds up over the cases: 100, then 1100, then 1150.
  for (const Case& c : {Case{"+100", 100.0f}, Case{"+1000", 1000.0f}, Case{"+50 FLYING", 50.0f}}) {
    auto* button = Labelled(c.label);
    ASSERT_NE(button, nullptr) << c.label;
    engine::Input::Tap(Centre(button));
    RunFrames(2);
    expected += c.added;
    EXPECT_EQ(GameEconomy::PlayerMoney(), expected) << c.label;
    // The store is right within two frames, but the counter's text needs time to follow, above all
    // for the flying add.
    RunFor(2.0f);
    EXPECT_EQ(counter->MoneyText()->text, MoneyFormatter::FormatMoney(expected)) << c.label;
  }
}

TEST_F(DebugMoneyTest, HeldDownTheMoneyButtonAddsDoublingAmountsEveryThreeTenths) {
  auto* hold = Labelled("HOLD: ADD MONEY");
  ASSERT_NE(hold, nullptr);
  engine::ScriptedPointer p;
  // Held for 1 s: adds at the press, 0.3, 0.6 and 0.9 s: 10 + 20 + 40 + 80.
  p.PressAt(Centre(hold)).Wait(60).Release().Wait(2);
  p.Play();
  EXPECT_EQ(GameEconomy::PlayerMoney(), 150.0f);
  // A new press starts from the first amount again.
  p.PressAt(Centre(hold)).Wait(5).Release().Wait(2);
  p.Play();
  EXPECT_EQ(GameEconomy::PlayerMoney(), 160.0f);
}

}  // namespace
