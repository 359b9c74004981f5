#pragma once
// A game scene's screen layer (in-game panel, money counter, upgrades panel) over a level list,
// with a camera, the economy's statics reset and a count of stored-money events.
#include <string>

#include "content/ui/InGameUIBuilder.h"
#include "economy/CurrencyUI.h"
#include "economy/GameEconomy.h"
#include "economy/MoneyFormatter.h"
#include "engine/core/GameObject.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/core/Input.h"
#include "level/ReferenceManager.h"
#include "shell/HapticManager.h"
#include "shell/PlayerPrefKeys.h"
#include "support/LevelTestSupport.h"
#include "tests/shell/ShellFixture.h"

namespace economytest {

namespace sort = Main::Scripts::Sort;
using Quarn::Loft::Economy::GameEconomy;
using Quarn::Loft::UI::Currency::CurrencyUI;

class EconomyTest : public shelltest::ShellTest {
 protected:
  sort::Randomizer::LevelDataListSo levels;
  content::ui::InGameUIParts ui;
  CurrencyUI* counter = nullptr;
  int moneyEvents = 0;

  void SetUp() override {
    ShellTest::SetUp();
    Quarn::Loft::Economy::ResetEconomyStatics();
    for (int i = 1; i <= 4; ++i) levels.data.levels.push_back(testsupport::ValidLevel(i));
  }

  // The scene at level 1 with `money` stored; its first frame has run.
  void Build(float money = 0.0f) {
    engine::PlayerPrefs::SetFloat("PlayerMoney", money);
    PlayerPrefKeys::SetCurrentLevel(1);
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<engine::Camera>();
    camGo->transform()->SetPosition({0, 0, -10});
    auto* services = engine::GameObject::Create("Services", nullptr, false);
    services->AddComponentWith<sort::ReferenceManager>([this](sort::ReferenceManager& r) { r.leveData = &levels; });
    services->SetActive(true);
    ui = content::ui::BuildInGameUI();
    counter = ui.money.currencyUI;
    GameEconomy::OnPlayerMoneyUpdate.Add([this] { ++moneyEvents; });
    RunFrames(1);
  }

  static float Stored() { return GameEconomy::PlayerMoney(); }
  std::string Shown() const { return counter->MoneyText()->text; }
  static std::string Format(float money) { return MoneyFormatter::FormatMoney(money); }

  // Active pooled icons ("MoneyIcon") anywhere under `root`.
  static int ActiveIcons(engine::Transform* root) {
    int n = 0;
    for (engine::Transform* child : root->Children_()) {
      if (child->gameObject()->name == content::ui::kMoneyIconPrefab && child->gameObject()->activeSelf()) ++n;
      n += ActiveIcons(child);
    }
    return n;
  }
  int ActiveIcons() const { return ActiveIcons(counter->transform()); }

  static void Click(engine::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    auto* graphic = button->GetComponent<engine::ui::Graphic>();
    ASSERT_NE(graphic, nullptr);
    engine::Input::Tap(graphic->ScreenRect().center());
    RunFrames(2);
    Quarn::Loft::Haptic::HapticManager::isLocked = false;  // no haptic manager here to release it
  }
};

}  // namespace economytest
