#pragma once
// The money counter and the upgrades panel of a game scene, built in code.
//
//   auto money = content::ui::BuildMoneyCounter();              // the "CurrencyUI" canvas
//   auto upgrades = content::ui::BuildUpgradesPanel(openButton); // the "UpgradesUI" canvas
//
// BuildInGameUI builds both and hands them to the UI manager; these are for it and for tests.
#include "economy/CurrencyUI.h"
#include "economy/IncrementalCard.h"
#include "economy/IncrementalManager.h"
#include "economy/UpgradesPanel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace content::ui {

inline constexpr const char* kCurrencyCanvasName = "CurrencyUI";
inline constexpr const char* kUpgradesCanvasName = "UpgradesUI";
inline constexpr const char* kUpgradesButtonName = "UpgradesButton";
inline constexpr const char* kMoneyIconPrefab = "MoneyIcon";
inline constexpr const char* kAddCardName = "AddCard";
inline constexpr const char* kIncomeCardName = "IncomeCard";
inline constexpr const char* kBuyButtonName = "BuyButton";
// The note on the panel: when a bought upgrade starts to count. Two centred lines, so that it keeps
// a readable size in the smallest window (one line would be shrunk to fit its width).
inline constexpr const char* kUpgradesNoteLines[] = {"Locks change from the next level,", "rewards from the next win"};
// Icons that fly to the counter after a win.
inline constexpr int kWinIcons = 8;

struct MoneyCounterParts {
  engine::GameObject* root = nullptr;
  Quarn::Loft::UI::Currency::CurrencyUI* currencyUI = nullptr;
  engine::Transform* coin = nullptr;  // the counter icon (the flights' target)
};

struct UpgradesPanelParts {
  engine::GameObject* root = nullptr;
  Quarn::Loft::UI::Currency::UpgradesPanel* panel = nullptr;
  engine::ui::Button* closeButton = nullptr;
  QuarnLoft::UI::Scripts::IncrementalUI::IncrementalFiniteCard* addCard = nullptr;  // each with its effect line
  QuarnLoft::UI::Scripts::IncrementalUI::IncrementalLevelBarCard* incomeCard = nullptr;
  QuarnLoft::UI::Scripts::IncrementalUI::IncrementalManager* manager = nullptr;
};

// Registers the flying money icon's template ("MoneyIcon").
void RegisterEconomyPrefabs();

// The counter (top left, drawn over the result screens) with the win's icon group over the success
// screen's coin; an object pooler for the icons is made under it when the scene has none. Active,
// not yet initialised (the UI manager does that).
MoneyCounterParts BuildMoneyCounter(int sortingOrder);

// The panel (hidden) with the two upgrade cards and their manager; `openButton` opens it.
UpgradesPanelParts BuildUpgradesPanel(engine::ui::Button* openButton, int sortingOrder);

}  // namespace content::ui
