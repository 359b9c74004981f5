#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/ui/InGameUIBuilder.h"
#include "economy/GameEconomy.h"
#include "engine/ui/Text.h"
#include "shell/InGameUI.h"
#include "engine/core/GameObject.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "frontend/Png.h"
#include "frontend/Window.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"
#include "support/Headless.h"
#include "tests/frontend/ScreenPixels.h"

namespace {

std::filesystem::path ReferenceDir() { return std::filesystem::path(SHELFSORT_TESTS_DIR) / "frontend" / "reference"; }

using screentest::ChannelDistance;

// Adds the top three bytes of the packed pixel and leaves out the lowest: 0xFF8000FF gives 255 +
// 128 + 0 = 383.
int Brightness(std::uint32_t p) { return static_cast<int>((p >> 24) & 0xff) + static_cast<int>((p >> 16) & 0xff) + static_cast<int>((p >> 8) & 0xff); }

// The in-game screen layer on a half-size portrait window, level 3, with money stored.
class EconomyScreensTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  content::ui::InGameUIParts ui;

  void SetUp() override {
    HeadlessTest::SetUp();
    // Statics outlive a single test, so they are reset before the UI is built on them.
    Quarn::Loft::ResetShellStatics();
    Quarn::Loft::Economy::ResetEconomyStatics();
    frontend::WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.offscreen = true;
    ASSERT_TRUE(window.Open(o));
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<engine::Camera>()->backgroundColor = {0.93f, 0.86f, 0.74f, 1.0f};
    camGo->transform()->SetPosition({0, 0, -10});
    PlayerPrefKeys::SetCurrentLevel(3);
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
  }
  void Build(float money) {
    // Stored before the UI is built, so the amount is already there when the counter is set up.
    engine::PlayerPrefs::SetFloat("PlayerMoney", money);
    ui = content::ui::BuildInGameUI();
    RunFrames(1);
  }
  // Goes through a PNG file and back, so what is measured is what was saved. If reading fails the
  // result is an empty image, which is why the tests assert the width before they look at pixels.
  frontend::Image Shot() {
    RunFrames(2);
    std::string path = dataDir + "/shot.png";
    EXPECT_TRUE(window.SaveScreenshot(path));
    auto img = frontend::ReadPng(path);
    EXPECT_TRUE(img);
    return img ? *img : frontend::Image{};
  }
  // Pixels of the graphic's rectangle far from the rectangle's corner colour.
  static int LitPixels(const frontend::Image& img, const engine::ui::Graphic* g) {
    return screentest::StandOutPixels(img, g);
  }
  // Mean brightness (0 to 765) of the graphic's rectangle.
  static double MeanBrightness(const frontend::Image& img, const engine::ui::Graphic* g) {
    auto r = g->ScreenRect();
    const int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(img.width - 1, static_cast<int>(r.x + r.width));
    // Screen rectangles count y from the bottom and image rows from the top, so the upper edge
    // becomes the first row: y 100 with height 50 in a 640-row image covers rows 490 to 540. Both
    // ends are inclusive and clipped to the image.
    const int top = std::max(0, img.height - static_cast<int>(r.y + r.height));
    const int bottom = std::min(img.height - 1, img.height - static_cast<int>(r.y));
    double sum = 0;
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = x0; x <= x1; ++x, ++n) sum += Brightness(img.At(x, y));
    // When the clipped rectangle holds no pixel, 0 is returned instead of dividing by zero.
    return n ? sum / n : 0.0;
  }
  static void ExpectMatchesReference(const frontend::Image& img, const std::string& name) {
    const auto path = ReferenceDir() / name;
    // With the variable set, the picture is written as the new reference and nothing is compared.
    if (std::getenv("SHELFSORT_UPDATE_REFERENCES")) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(frontend::WritePng(path.string(), img));
      return;
    }
    auto ref = frontend::ReadPng(path.string());
    ASSERT_TRUE(ref) << "no reference image " << name << " (run with SHELFSORT_UPDATE_REFERENCES=1 to make it)";
    // Sizes must agree first, since the loop reads the reference at the picture's coordinates.
    ASSERT_EQ(ref->width, img.width);
    ASSERT_EQ(ref->height, img.height);
    // Counts pixels whose distance is over 48 and allows one in a hundred: 360 * 640 / 100 = 2304.
    int off = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) off += ChannelDistance(img.At(x, y), ref->At(x, y)) > 48;
    EXPECT_LE(off, img.width * img.height / 100) << name << ": " << off << " pixels differ";
  }
};

TEST_F(EconomyScreensTest, TheInGameUIShowsTheMoneyCounterAndTheUpgradesButton) {
  Build(1500.0f);
  auto img = Shot();
  ASSERT_EQ(img.width, 360);
  auto* text = ui.money.currencyUI->MoneyText();
  ASSERT_EQ(text->text, "1.5K");
  EXPECT_GT(LitPixels(img, text), 40) << "the amount is not visible";
  auto* coin = ui.money.coin->gameObject()->GetComponent<engine::ui::Graphic>();
  ASSERT_NE(coin, nullptr);
  EXPECT_GT(LitPixels(img, coin), 40) << "the counter icon is not visible";
  auto* upgradesLabel = ui.upgradesButton->gameObject()->GetComponentInChildren<engine::ui::Text>();
  EXPECT_GT(LitPixels(img, upgradesLabel), 40);
  ExpectMatchesReference(img, "ingame_counter.png");
}

TEST_F(EconomyScreensTest, TheUpgradesPanelShowsBothCardsWithTheShortOneDimmed) {
  Build(12.0f);  // enough for Add ($10), not for Income ($20)
  ui.upgrades.panel->Open();
  auto img = Shot();
  ASSERT_EQ(img.width, 360);
  auto* add = ui.upgrades.addCard;
  auto* income = ui.upgrades.incomeCard;
  // The dimmed state is settled before pixels are measured, so a later failure points at the
  // drawing and not at the price check.
  ASSERT_FALSE(add->IsDimmed());
  ASSERT_TRUE(income->IsDimmed());
  for (const engine::ui::Graphic* g : {static_cast<const engine::ui::Graphic*>(add->priceText.Get()),
                                       static_cast<const engine::ui::Graphic*>(add->levelText.Get()),
                                       static_cast<const engine::ui::Graphic*>(income->priceText.Get()),
                                       static_cast<const engine::ui::Graphic*>(ui.money.currencyUI->MoneyText())})
    EXPECT_GT(LitPixels(img, g), 30) << g->gameObject()->name;
  // The dim over the unaffordable card darkens it against the affordable one.
  auto* addFrame = add->GetComponent<engine::ui::Graphic>();
  auto* incomeFrame = income->GetComponent<engine::ui::Graphic>();
  // Both cards come from the same picture, so no absolute brightness is assumed; the dimmed one
  // has to be more than a tenth darker.
  EXPECT_LT(MeanBrightness(img, incomeFrame), MeanBrightness(img, addFrame) * 0.9);
  ExpectMatchesReference(img, "upgrades_panel.png");
}

// The note under the title stays readable in a window smaller than the game ever opens: two lines
// of letters at least 10 px tall (one long line shrunk to fit was 7 px high), between the title
// and the first card.
TEST_F(EconomyScreensTest, TheUpgradesNoteKeepsAReadableSizeInTheSmallestWindow) {
  Build(0.0f);
  ui.upgrades.panel->Open();
  auto img = Shot();
  ASSERT_EQ(img.width, 360);
  auto* noteGo = Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.upgrades.root->transform(), "Note");
  ASSERT_NE(noteGo, nullptr);
  const auto texts = noteGo->GetComponentsInChildren<engine::ui::Text>();
  ASSERT_EQ(texts.size(), 2u) << "on two lines";
  std::string said;
  for (auto* line : texts) {
    said += line->text + ' ';
    // Rows of the line's rectangle with letters in them: the letters' height.
    auto r = line->ScreenRect();
    const int x0 = static_cast<int>(r.x), x1 = static_cast<int>(r.x + r.width);
    const int top = img.height - static_cast<int>(r.y + r.height), bottom = img.height - static_cast<int>(r.y);
    ASSERT_TRUE(x0 >= 0 && x1 < img.width && top >= 0 && bottom < img.height);
    const std::uint32_t background = img.At(x0, top);
    int first = -1, last = -1, lit = 0;
    for (int y = top; y <= bottom; ++y) {
      int n = 0;
      for (int x = x0; x <= x1; ++x) n += ChannelDistance(img.At(x, y), background) > 90;
      lit += n;
      if (n > 0 && first < 0) first = y;
      if (n > 0) last = y;
    }
    EXPECT_GT(lit, 150) << line->text << " is drawn";
    EXPECT_GE(last - first + 1, 10) << line->text << ": its letters are " << last - first + 1 << " px tall";
  }
  EXPECT_EQ(said, "Locks change from the next level, rewards from the next win ");
  // Inside the window, clear of the title above and the first card below.
  auto* title = Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.upgrades.root->transform(), "Title");
  ASSERT_NE(title, nullptr);
  const auto titleRect = title->GetComponent<engine::ui::Graphic>()->ScreenRect();
  const auto card = ui.upgrades.addCard->GetComponent<engine::ui::Graphic>()->ScreenRect();
  for (auto* line : texts) {
    const auto l = line->ScreenRect();
    EXPECT_LE(l.y + l.height, titleRect.y);
    EXPECT_GE(l.y, card.y + card.height);
  }
}

}  // namespace

namespace {

// Bought to the end: both cards say MAX, the Income bar has every one of its bars lit; while the
// price is counted off the counter shows whole amounts only; when a win's coins land the coin's
// punch leaves the digits readable.
TEST_F(EconomyScreensTest, MaxedCardsLightEveryBarAndTheCounterStaysReadable) {
  engine::PlayerPrefs::SetInt("UpgradeIndex_Income", 4);
  engine::PlayerPrefs::SetInt("UpgradeIndex_Add", 5);
  Build(301.0f);
  ui.upgrades.panel->Open();
  RunFrames(1);
  auto* counter = ui.money.currencyUI;
  auto* text = counter->MoneyText();
  ASSERT_FALSE(ui.upgrades.incomeCard->IsDimmed());
  ui.upgrades.incomeCard->CurrencyPurchase();  // 80
  ui.upgrades.addCard->CurrencyPurchase();     // 29 (past its price table)
  std::set<std::string> shown;
  for (int f = 0; f < 100; ++f) {
    RunFrames(1);
    shown.insert(text->text);
    EXPECT_EQ(text->text.find('.'), std::string::npos) << "frame " << f << ": " << text->text;
  }
  EXPECT_GT(shown.size(), 5u) << "the amount counts down";
  EXPECT_EQ(text->text, "192 ");
  EXPECT_TRUE(ui.upgrades.incomeCard->IsMaxedOut());
  EXPECT_TRUE(ui.upgrades.addCard->IsMaxedOut());
  for (const auto& bar : ui.upgrades.incomeCard->levelBarObjects) EXPECT_TRUE(bar->activeInHierarchy());
  RunFrames(60);  // the spent coins' fall ends
  auto img = Shot();
  ExpectMatchesReference(img, "upgrades_max.png");
  ui.upgrades.panel->Close();

  // The win's coins: the counter's coin is punched as they land. Where the digits stand at rest,
  // no pixel of the coin's gold may come at any frame of it.
  auto colourOf = [](const engine::Color& c) {
    return (static_cast<std::uint32_t>(c.r * 255) << 24) | (static_cast<std::uint32_t>(c.g * 255) << 16) |
           (static_cast<std::uint32_t>(c.b * 255) << 8) | 0xffu;
  };
  const std::uint32_t ink = colourOf(text->color);
  const std::uint32_t gold = colourOf(ui.money.coin->gameObject()->GetComponent<engine::ui::Graphic>()->color);
  auto rest = Shot();
  auto r = text->ScreenRect();
  int x0 = rest.width, x1 = -1, y0 = rest.height, y1 = -1;  // the digits' box at rest
  for (int y = std::max(0, rest.height - static_cast<int>(r.y + r.height)); y < rest.height - static_cast<int>(r.y); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(rest.width, static_cast<int>(r.x + r.width)); ++x)
      if (ChannelDistance(rest.At(x, y), ink) < 60) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GT(x1, x0) << "no digits at rest";
  counter->AddMoney(150.0f, true);
  int covered = 0, punchedFrames = 0;
  for (int f = 0; f < 60; ++f) {  // every other frame for two seconds (a shot runs two)
    const auto img = Shot();
    if (ui.money.coin->localScale().x > 1.2f) ++punchedFrames;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) covered += ChannelDistance(img.At(x, y), gold) < 60;
  }
  EXPECT_GT(punchedFrames, 0) << "the coin was never seen punched";
  EXPECT_EQ(covered, 0) << "the punched coin came over the digits";
  EXPECT_EQ(text->text, "342 ");
}

}  // namespace
