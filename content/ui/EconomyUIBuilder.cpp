/*
 * Assembles the money counter and the upgrades panel as object trees on two canvases. Each builder
 * makes the children first, then adds the components that point at them, and activates the root at
 * the end; the returned parts are raw pointers into the tree for the caller to wire up. The
 * counter's coin is shared: both the win's icon group and CurrencyUI get it as their target. The
 * upgrades panel loads one data set per card, and its manager receives the finished cards as a
 * list.
 */
#include "content/ui/EconomyUIBuilder.h"

#include <memory>
#include <string>

#include "common/ObjectPooler.h"
#include "content/ui/UiBuild.h"
#include "economy/IncrementalData.h"
#include "economy/MoneyIconGroup.h"
#include "engine/core/Prefab.h"

namespace content::ui {

using engine::GameObject;
using engine::ui::AnchorPresets;
namespace currency = Quarn::Loft::UI::Currency;
namespace incremental = QuarnLoft::UI::Scripts::IncrementalUI;

namespace {

// A gold coin with a dollar sign.
GameObject* Coin(const std::string& name, engine::Transform* parent, AnchorPresets preset, glm::vec2 position,
                 float size, bool active = true) {
  auto* coin = UiObject(name, parent, preset, position, {size, size}, active);
  AddImage(coin, palette::gold, "circle")->raycastTarget = false;
  // The sign scales with the coin and the cast drops the fraction: a 56 coin gets size 33 (33.6),
  // the counter's 44 coin gets 26 (26.4).
  Label(coin->transform(), "Sign", "$", static_cast<int>(size * 0.6f), palette::ink);
  return coin;
}

// The pieces of a card that its component needs. BuildCardFrame makes the looks, and the caller
// picks which pieces to hand to which kind of card, so both cards share one layout.
struct CardParts {
  GameObject* root;
  engine::ui::Button* buy;
  engine::ui::Text* price;
  engine::ui::Text* level;
  engine::ui::Text* effect;
  GameObject* dim;
  GameObject* max;
};

// Builds the card without any logic; the "Lv.1" and "$10" texts are placeholders until a card
// component writes to them. `y` is the card's centre in the window: at 40 and -220 the 230-high
// cards leave a gap of 260 - 230 = 30.
CardParts BuildCardFrame(engine::Transform* parent, const char* name, const char* title, float y) {
  auto* card = UiObject(name, parent, AnchorPresets::MiddleCenter, {0, y}, {540, 230});
  AddImage(card, palette::ink);
  AddText(UiObject("Title", card->transform(), AnchorPresets::TopLeft, {28, -18}, {300, 64}), title, 46, palette::gold,
          engine::TextAnchor::MiddleLeft);
  auto* levelGo = UiObject("Level", card->transform(), AnchorPresets::TopRight, {-28, -18}, {180, 64});
  auto* level = AddText(levelGo, "Lv.1", 40, palette::cream, engine::TextAnchor::MiddleRight);
  auto* effectGo = UiObject("Effect", card->transform(), AnchorPresets::TopLeft, {28, -84}, {484, 40});
  auto* effect = AddText(effectGo, "", 26, palette::cream, engine::TextAnchor::MiddleLeft);

  // The button's own label stays empty because its face is one of two texts laid over each other,
  // the price or MAX.
  auto* buy = MakeButton(kBuyButtonName, card->transform(), AnchorPresets::BottomRight, {-24, 22}, {220, 84},
                         palette::green, "");
  auto* priceGo = UiObject("Price", buy->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  auto* price = AddText(priceGo, "$10", 44, palette::cream);
  // Starts inactive, as it fills the same area as the price and the two would overlap.
  auto* maxGo = UiObject("Max", buy->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  AddText(maxGo, "MAX", 44, palette::gold);

  // Over the whole card but not over the pointer: a tap on a dimmed card still reaches its button.
  auto* dim = UiObject("Disabled", card->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  AddImage(dim, {0.06f, 0.05f, 0.09f, 0.6f})->raycastTarget = false;
  return {card, buy, price, level, effect, dim, maxGo};
}

}  // namespace

// Registers a function that makes a coin on request, not a finished object. It has to run before
// the template's name is used.
void RegisterEconomyPrefabs() {
  engine::Prefabs::Register(kMoneyIconPrefab, [](engine::Transform* parent) {
    // Made inactive, so a fresh icon does not show in the middle of its parent before something
    // spawns it.
    return Coin(kMoneyIconPrefab, parent, AnchorPresets::MiddleCenter, {0, 0}, 56, false);
  });
}

// Registers the icon template, then builds the counter, the win's icons, a pooler if needed and
// finally CurrencyUI. The coin comes early because the icon group and CurrencyUI both point at it.
MoneyCounterParts BuildMoneyCounter(int sortingOrder) {
  RegisterEconomyPrefabs();
  MoneyCounterParts parts;
  auto* root = CanvasObject(kCurrencyCanvasName, sortingOrder);
  parts.root = root;

  auto* counter = UiObject("Counter", root->transform(), AnchorPresets::TopLeft, {20, -50}, {176, 76});
  AddImage(counter, palette::panel)->raycastTarget = false;
  // The coin is punched from its centre (up to nearly twice its size) as money lands; the amount
  // starts beyond its reach, so the digits are never under it.
  auto* coin = Coin("CounterIcon", counter->transform(), AnchorPresets::MiddleLeft, {30, 0}, 44);
  // With the pivot in its middle the coin spans 8 to 52 of the counter, and at twice its size it
  // would reach 30 + 44 = 74, just short of the amount at 76.
  Rect(coin)->SetPivot({0.5f, 0.5f});
  parts.coin = coin->transform();
  auto* textGo = UiObject(currency::CurrencyUI::MoneyTextName, counter->transform(), AnchorPresets::StretchAll, {0, 0},
                          {0, 0});
  // The stretched text is 176 - 80 = 96 wide, and its centre moves from 88 to 124, which gives 124
  // - 48 = 76 and 124 + 48 = 172. Change the offset and the size together.
  Rect(textGo)->SetAnchoredPosition({36, 0});  // 76 to 172 of the counter's 176
  Rect(textGo)->SetSizeDelta({-80, 0});
  AddText(textGo, "0", 36, palette::cream);

  // The win's icons start around the success screen's coin (left of its "+100").
  auto* group = UiObject("MoneyIconGroup", root->transform(), AnchorPresets::MiddleCenter, {-90, 30}, {0, 0});
  // A small heap over the coin, leaving the amount beside it readable.
  const glm::vec2 offsets[kWinIcons] = {{0, 0}, {-22, 16}, {18, 18}, {-16, -20}, {20, -14}, {2, 30}, {-30, -2}, {28, 4}};
  // The offsets and this loop share kWinIcons, so raising the count also needs new offsets, and
  // lowering it below the number of listed offsets does not compile.
  for (int i = 0; i < kWinIcons; ++i) {
    auto* icon = Coin("Icon" + std::to_string(i + 1), group->transform(), AnchorPresets::MiddleCenter, offsets[i], 56, false);
    icon->AddComponent<currency::MoneyIconAnimations>();
  }
  group->AddComponentWith<currency::MoneyIconGroup>([&](currency::MoneyIconGroup& g) { g.target = parts.coin; });

  // A pooler that already exists is reused, so building the counter does not put a second one
  // beside it.
  if (!Quarn::Loft::Utilities::ObjectPooler::Instance()) {
    // Under the canvas, so that its inactive icons are UI objects before their first spawn.
    auto* pooler = UiObject("ObjectPooler", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
    pooler->AddComponent<Quarn::Loft::Utilities::ObjectPooler>();
  }

  parts.currencyUI = root->AddComponentWith<currency::CurrencyUI>([&](currency::CurrencyUI& c) {
    c.target = parts.coin;
    c.moneyIconPrefab = kMoneyIconPrefab;
  });
  // Activated at the end, once the components have their targets and template name.
  root->SetActive(true);
  return parts;
}

// Builds the window, then the two cards, then the manager and panel components that refer to them.
// `openButton` belongs to another canvas and is just passed on to the panel.
UpgradesPanelParts BuildUpgradesPanel(engine::ui::Button* openButton, int sortingOrder) {
  UpgradesPanelParts parts;
  auto* root = CanvasObject(kUpgradesCanvasName, sortingOrder);
  parts.root = root;
  AddImage(UiObject("Dim", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}), palette::dim);
  auto* window = UiObject("Window", root->transform(), AnchorPresets::MiddleCenter, {0, -20}, {600, 780});
  AddImage(window, palette::card);
  AddText(UiObject("Title", window->transform(), AnchorPresets::TopCenter, {0, -36}, {560, 90}), "UPGRADES", 56,
          palette::gold);
  auto* note = UiObject("Note", window->transform(), AnchorPresets::TopCenter, {0, -140}, {560, 76});
  // The count must match kUpgradesNoteLines. The lines sit at 0 and -38, which fills the note's
  // height of 76.
  for (int i = 0; i < 2; ++i)
    AddText(UiObject("NoteLine", note->transform(), AnchorPresets::TopCenter, {0, -38.0f * static_cast<float>(i)},
                     {560, 38}),
            kUpgradesNoteLines[i], 28, palette::cream);
  parts.closeButton = MakeButton("CloseButton", window->transform(), AnchorPresets::TopRight, {-20, -20}, {80, 80},
                                 palette::red, "X", 44);

  // Held by shared pointer because the cards go on using the data after this function returns.
  auto addData = std::make_shared<incremental::IncrementalData>(incremental::IncrementalData::Load(UpgradeType::Add));
  auto incomeData =
      std::make_shared<incremental::IncrementalData>(incremental::IncrementalData::Load(UpgradeType::Income));

  auto add = BuildCardFrame(window->transform(), kAddCardName, "ADD", 40);
  parts.addCard = add.root->AddComponentWith<incremental::IncrementalFiniteCard>([&](incremental::IncrementalFiniteCard& c) {
    c.currencyButton = add.buy;
    c.priceText = add.price;
    c.levelText = add.level;
    c.effectText = add.effect;
    c.disabledCard = add.dim;
    c.incrementalData = addData;
    // Price and MAX share the button's face, so the price is listed to be closed at the top level
    // and MAX is handed over as the text for it.
    c.closeOnMax = {add.price->gameObject()};
    c.maxText = add.max;
  });

  auto income = BuildCardFrame(window->transform(), kIncomeCardName, "INCOME", -220);
  // The level bar replaces the level label.
  income.level->gameObject()->SetActive(false);
  std::vector<engine::Ref<GameObject>> bars;
  auto* barRow = UiObject("LevelBar", income.root->transform(), AnchorPresets::BottomLeft, {28, 48}, {250, 36});
  // One slot for each value in the loaded data. Slots are 34 wide and start 42 apart, so six end
  // at 5 * 42 + 34 = 244, inside the row's 250; a seventh would end at 286 and needs a narrower
  // step.
  for (std::size_t i = 0; i < incomeData->values.size(); ++i) {
    auto* slot = UiObject("Bar" + std::to_string(i + 1), barRow->transform(), AnchorPresets::MiddleLeft,
                          {static_cast<float>(i) * 42.0f, 0}, {34, 36});
    AddImage(slot, palette::grey)->raycastTarget = false;
    auto* fill = UiObject("Fill", slot->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
    AddImage(fill, palette::green)->raycastTarget = false;
    // Collected from left to right, so index i in the list is the bar of value i.
    bars.emplace_back(fill);
  }
  parts.incomeCard =
      income.root->AddComponentWith<incremental::IncrementalLevelBarCard>([&](incremental::IncrementalLevelBarCard& c) {
        // Unlike the ADD card, this one gets no levelText, since its level label is switched off
        // above.
        c.currencyButton = income.buy;
        c.priceText = income.price;
        c.effectText = income.effect;
        c.disabledCard = income.dim;
        c.incrementalData = incomeData;
        c.closeOnMax = {income.price->gameObject()};
        c.maxText = income.max;
        c.levelBarObjects = bars;
      });

  parts.manager = root->AddComponentWith<incremental::IncrementalManager>([&](incremental::IncrementalManager& m) {
    m.incrementalList = {engine::Ref<incremental::IncrementalCard>(parts.addCard),
                         engine::Ref<incremental::IncrementalCard>(parts.incomeCard)};
  });
  parts.panel = root->AddComponentWith<currency::UpgradesPanel>([&](currency::UpgradesPanel& p) {
    p.openButton = openButton;
    p.closeButton = parts.closeButton;
  });
  root->SetActive(true);
  // Hidden through its canvas while the object stays active, so the manager and panel components
  // on the root are not switched off with the picture.
  root->GetComponent<engine::ui::Canvas>()->SetEnabled(false);
  return parts;
}

}  // namespace content::ui
