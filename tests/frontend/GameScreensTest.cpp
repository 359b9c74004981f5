#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "board/AlgoManager.h"
#include "board/InputHandler.h"
#include "board/Path.h"
#include "board/NodeAnimationManager.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/scenes/NeighbourHint.h"
#include "content/ui/WinCelebration.h"
#include "content/ui/InGameUIBuilder.h"
#include "content/ui/UiBuild.h"
#include "engine/ui/Image.h"
#include "board/NodeItem.h"
#include "content/prefabs/BoardPrefabs.h"
#include "content/prefabs/ScoreSprites.h"
#include "tests/frontend/ScreenPixels.h"
#include <set>
#include "board/Shelf.h"
#include "level/ScoreAnimationHandler.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/UIManager.h"
#include "shell/InGameUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "frontend/Png.h"
#include "frontend/Window.h"
#include "level/HandAnimationType.h"
#include "level/TutorialHandGesture.h"
#include "support/BoardBuilder.h"
#include "support/BookLedger.h"
#include "support/Headless.h"

namespace {

namespace fs = std::filesystem;

// Reference pictures live beside this file; SHELFSORT_UPDATE_REFERENCES=1 writes them anew.
fs::path ReferencePath(const std::string& name) { return fs::path(SHELFSORT_TESTS_DIR) / "frontend/reference" / name; }

// Mean difference per channel, 0 to 255.
double MeanDifference(const frontend::Image& a, const frontend::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

class GameScreensTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    frontend::WindowOptions o;
    o.offscreen = true;  // 720 x 1280, portrait
    ASSERT_TRUE(window.Open(o));
    content::RegisterGameScenes();
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
  // The current frame; `reference` pictures are written anew when references are being updated.
  frontend::Image Shot(const std::string& name, bool reference = true) {
    std::string path = dataDir + "/" + name;
    EXPECT_TRUE(window.SaveScreenshot(path));
    auto img = frontend::ReadPng(path);
    if (!img) return {};
    if (reference && std::getenv("SHELFSORT_UPDATE_REFERENCES")) {
      fs::create_directories(ReferencePath("").parent_path());
      fs::copy_file(path, ReferencePath(name), fs::copy_options::overwrite_existing);
    }
    return *img;
  }
  void ExpectLike(const frontend::Image& img, const std::string& name) {
    auto ref = frontend::ReadPng(ReferencePath(name).string());
    ASSERT_TRUE(ref) << "missing reference " << name;
    EXPECT_LT(MeanDifference(img, *ref), 3.0) << name;
  }
  // The scene's camera and the named object's screen point (at the board's plane for shelves).
  static glm::vec3 ScreenOf(const glm::vec3& world) { return engine::Camera::main()->WorldToScreenPoint(world); }
  static engine::Transform* ShelfNamed(const char* name) {
    auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
    return shelves ? shelves->transform()->Find(name) : nullptr;
  }
  // Mean brightness (0 to 255) of a small square around a screen point (engine pixels, from the bottom).
  static double Brightness(const frontend::Image& img, const glm::vec3& screen, int half = 12) {
    int cx = static_cast<int>(screen.x), cy = img.height - static_cast<int>(screen.y);
    double sum = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x) {
        std::uint32_t p = img.At(x, y);
        sum += (((p >> 24) & 0xff) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff)) / 3.0;  // 0xRRGGBBAA
        ++n;
      }
    return sum / n;
  }
  // Level one past its tutorial, so that any waiting node can be taken.
  void StartLevelOne() {
    PlayerPrefKeys::SetIsTutorialFinished(true);
    engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
    RunFrames(2);
    Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
    RunFrames(30);
  }
  // Pixels inside a label's rectangle that differ from the rectangle's corner (its background).
  static int LitPixels(const frontend::Image& img, const engine::ui::Text* text) {
    auto r = text->ScreenRect();
    int x0 = static_cast<int>(r.x), x1 = static_cast<int>(r.x + r.width);
    int y0 = img.height - static_cast<int>(r.y + r.height), y1 = img.height - static_cast<int>(r.y);
    std::uint32_t bg = img.At(x0 + 1, y0 + 1);
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += img.At(x, y) != bg;
    return lit;
  }
};

TEST_F(GameScreensTest, TheFirstFrameOfLevelOneShowsTheBoardHoldersAndGoal) {
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(60);
  auto img = Shot("level1.png");
  engine::ui::Text* goal = nullptr;
  for (auto* t : engine::FindObjectsOfType<engine::ui::Text>())
    if (t->gameObject()->name == "GoalText") goal = t;
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->text, "0/10");
  EXPECT_GT(LitPixels(img, goal), 150);
  ExpectLike(img, "level1.png");
}

TEST_F(GameScreensTest, ABoardInTheMiddleOfAMove) {
  // Past the tutorial, so that the first holder's node can be taken (the tutorial has its own test).
  PlayerPrefKeys::SetIsTutorialFinished(true);
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(2);
  Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
  RunFrames(30);
  // The tutorial's preset shelf holds three reds; the first holder's node carries reds too, and
  // dropping it next door makes the search move them over.
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  int frames = 0;
  bool caught = false;
  engine::ScriptedPointer p;
  auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
  ASSERT_NE(shelves, nullptr);
  auto* target = shelves->transform()->Find("Shelf1");
  auto* holder = engine::GameObject::Find("BookHolder1");
  ASSERT_NE(target, nullptr);
  ASSERT_NE(holder, nullptr);
  glm::vec3 from = holder->transform()->position() + glm::vec3(0.0f, 0.3f, 0.0f);
  glm::vec3 to = target->position();
  to.y = 0;
  p.PressAt(cam->WorldToScreenPoint(from)).DragTo(cam->WorldToScreenPoint(to), 18).Wait(2).Release();
  p.Play();
  while (frames++ < 120 && !caught) {
    RunFrames(1);
    caught = !Main::Scripts::Sort::NodeAnimationManager::IsTotalAnimationEnded;
  }
  ASSERT_TRUE(caught) << "no path played after the drop";
  RunFrames(6);  // an item in the air
  auto img = Shot("midmove.png");
  ExpectLike(img, "midmove.png");
}

TEST_F(GameScreensTest, ABoardAtRestAfterMovesShowsEveryBookUprightInItsSlot) {
  PlayerPrefKeys::SetIsTutorialFinished(true);
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(2);
  Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
  RunFrames(30);
  testsupport::BookLedger ledger;
  ledger.CountBoardAsPlaced();
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
  ASSERT_NE(shelves, nullptr);
  auto* target = shelves->transform()->Find("Shelf1");
  auto* holder = engine::GameObject::Find("BookHolder2");  // blue, blue, red: the red moves over
  ASSERT_NE(target, nullptr);
  ASSERT_NE(holder, nullptr);
  glm::vec3 to = target->position();
  to.y = 0;
  engine::ScriptedPointer p;
  p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0.5f, 0.3f, 0.0f)))
      .DragTo(cam->WorldToScreenPoint(to), 18)
      .Wait(2)
      .Release();
  p.Play();
  int moves = 0;
  engine::Subscriptions subs;
  subs.Add(Main::Scripts::Sort::AlgoManager::FoundPath,
           [&](std::shared_ptr<Main::Scripts::Sort::Path> path) { moves += static_cast<int>(path->GetSubPathList().size()); });
  RunFor(4.0f);  // the paths play, the nodes sort, every tween has ended
  EXPECT_GT(moves, 0) << "books moved between the shelves";
  EXPECT_EQ(ledger.cleared, 0) << "nothing cleared: every book placed is still to be seen";
  EXPECT_EQ(ledger.placed, testsupport::BookLedger::OnBoard());
  const auto broken = testsupport::BookLedger::CheckAtRest();
  EXPECT_TRUE(broken.empty()) << broken.front();
  auto img = Shot("after_moves.png");
  ExpectLike(img, "after_moves.png");
}

// A node carried over the middle left shelf: its neighbours light up faintly, nothing else does.
TEST_F(GameScreensTest, TheShelvesNeighbouringTheHoveredOneLightUpWhileANodeIsCarried) {
  StartLevelOne();
  auto rest = Shot("hover-rest.png", false);
  auto* hint = engine::FindObjectOfType<content::NeighbourHint>();
  ASSERT_NE(hint, nullptr);
  auto* over = ShelfNamed("Shelf3");
  auto* holder = engine::GameObject::Find("BookHolder1");
  ASSERT_TRUE(over && holder);
  glm::vec3 to = over->position();
  to.y = 0;
  engine::ScriptedPointer p;
  p.PressAt(ScreenOf(holder->transform()->position() + glm::vec3(0.0f, 0.3f, 0.0f))).DragTo(ScreenOf(to), 18).Wait(3);
  p.Play();
  auto* hovered = hint->HoveredShelf();
  ASSERT_NE(hovered, nullptr);
  EXPECT_EQ(hovered->transform(), over);
  std::vector<std::string> lit;
  for (auto& s : hint->LitShelves()) lit.push_back(s->gameObject()->name);
  std::vector<std::string> neighbours;
  for (auto& s : hovered->NeighbourShelves())
    if (s && s.Get() != hovered) neighbours.push_back(s->gameObject()->name);
  EXPECT_EQ(lit, neighbours);
  EXPECT_FALSE(lit.empty());
  auto img = Shot("hover.png");
  ExpectLike(img, "hover.png");
  // Each lit shelf is brighter than it was at rest; a shelf that is not a neighbour is unchanged.
  for (auto& s : hint->LitShelves()) {
    glm::vec3 c = ScreenOf(s->transform()->position() + glm::vec3(0.7f, 0.0f, 0.3f));
    EXPECT_GT(Brightness(img, c), Brightness(rest, c) + 8.0) << s->gameObject()->name;
  }
  for (auto* sh : engine::FindObjectsOfType<Main::Scripts::Sort::Shelf::Shelf>()) {
    bool isLit = std::find(lit.begin(), lit.end(), sh->gameObject()->name) != lit.end();
    if (isLit || sh->transform() == over) continue;
    glm::vec3 c = ScreenOf(sh->transform()->position() + glm::vec3(0.7f, 0.0f, 0.3f));
    EXPECT_NEAR(Brightness(img, c), Brightness(rest, c), 3.0) << sh->gameObject()->name;
  }
  // Let go over nothing useful: the hint goes out with the drag.
  engine::ScriptedPointer back;
  back.Release().Wait(3);
  back.Play();
  EXPECT_TRUE(hint->LitShelves().empty());
  for (auto* sh : engine::FindObjectsOfType<Main::Scripts::Sort::Shelf::Shelf>())
    EXPECT_FALSE(sh->transform()->Find(content::kNeighbourHintName)->gameObject()->activeSelf());
}

// The goal filled: the success card over the board, confetti in the book colours flying.
TEST_F(GameScreensTest, AWonLevelShowsTheSuccessCardUnderAShowerOfConfetti) {
  StartLevelOne();
  auto* celebration = engine::FindObjectOfType<content::ui::WinCelebration>();
  ASSERT_NE(celebration, nullptr);
  Main::Scripts::Sort::ScoreAnimationHandler::UpdateScore.Raise(10.0f);
  Main::Scripts::Sort::ScoreAnimationHandler::Fill.Raise(10.0f);
  RunFrames(36);
  auto* panel = engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->SuccessPanel()->activeSelf());
  EXPECT_EQ(celebration->Played(), static_cast<int>(celebration->bursts.size()));
  auto img = Shot("win.png");
  ExpectLike(img, "win.png");
  // Confetti: strongly coloured pixels over the dim cover outside the card.
  int coloured = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t p = img.At(x, y);
      int r = (p >> 24) & 0xff, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 90;
    }
  EXPECT_GT(coloured, 400);
}


// The colour-blind setting reaches what flies off the board too: the score sprites take its palette
// and show the colour's symbol on a page-coloured disc (none in the usual palette), and the win's
// confetti is thrown in the same palette.
TEST_F(GameScreensTest, TheColourBlindSettingAlsoMarksTheScoreSpritesAndTheConfetti) {
  namespace sort = Main::Scripts::Sort;
  auto toPixel = [](const engine::Color& c) {
    auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | 0xffu;
  };
  for (bool colorBlind : {false, true}) {
    SCOPED_TRACE(colorBlind ? "colour-blind" : "usual");
    // The second round plays level 1 afresh: the first one's win is behind it.
    testsupport::ResetBoardStatics();
    PlayerPrefKeys::SetCurrentLevel(1);
    PlayerPrefKeys::SetColorBlindMode(colorBlind);
    StartLevelOne();
    ASSERT_EQ(content::ColorBlindPalette(), colorBlind);
    auto* handler = engine::FindObjectOfType<sort::ScoreAnimationHandler>();
    ASSERT_NE(handler, nullptr);
    // One cleared set of each colour, from spots across the board, so that the sprites stand apart.
    const auto& colours = content::ItemColours();
    for (std::size_t i = 0; i < colours.size(); ++i)
      handler->CreateItemSprite({-1.5f + 0.6f * static_cast<float>(i), 0.0f, 3.5f - 0.9f * static_cast<float>(i % 3)},
                                colours[i], 0.0f);
    RunFrames(16);  // popped in to full size, still on the way
    auto img = Shot(colorBlind ? "score_colorblind.png" : "score.png", false);
    std::set<sort::NodeItemType> seen;
    for (auto* sprite : engine::FindObjectsOfType<content::ScoreSpritePalette>()) {
      SCOPED_TRACE(static_cast<int>(sprite->type));
      seen.insert(sprite->type);
      const std::uint32_t want = toPixel(content::ItemColour(sprite->type));
      ASSERT_FALSE(sprite->books.empty());
      // The first book's cover, between its bands: the palette's colour.
      const auto book = sprite->books.front()->ScreenRect();
      const std::uint32_t cover = img.At(static_cast<int>(book.x + book.width * 0.5f),
                                         img.height - static_cast<int>(book.y + book.height * 0.55f));
      EXPECT_LT(screentest::ChannelDistance(cover, want), 30) << std::hex << cover << " want " << want;
      ASSERT_TRUE(sprite->symbol);
      EXPECT_EQ(sprite->symbol->activeSelf(), colorBlind);
      // On the disc: page-coloured paper and dark ink in the colour-blind palette; neither otherwise.
      const auto disc = sprite->symbol->GetComponent<engine::ui::Image>()->ScreenRect();
      int paper = 0, ink = 0;
      for (int y = static_cast<int>(disc.y + disc.height * 0.2f); y < static_cast<int>(disc.y + disc.height * 0.8f); ++y)
        for (int x = static_cast<int>(disc.x + disc.width * 0.2f); x < static_cast<int>(disc.x + disc.width * 0.8f); ++x) {
          const std::uint32_t p = img.At(x, img.height - y);
          paper += screentest::ChannelDistance(p, 0xf7edd1ffu) < 40;
          ink += screentest::ChannelDistance(p, 0x1a141fffu) < 90;
        }
      if (colorBlind) {
        EXPECT_GT(paper, 20);
        EXPECT_GT(ink, 12);
      } else {
        EXPECT_EQ(paper, 0);
        EXPECT_EQ(ink, 0);
      }
    }
    EXPECT_EQ(seen.size(), colours.size());

    // The win: every burst in the palette in use.
    RunFor(2.0f);  // the sprites have landed
    auto* celebration = engine::FindObjectOfType<content::ui::WinCelebration>();
    ASSERT_NE(celebration, nullptr);
    sort::ScoreAnimationHandler::UpdateScore.Raise(10.0f);
    sort::ScoreAnimationHandler::Fill.Raise(10.0f);
    RunFrames(36);
    ASSERT_EQ(celebration->Played(), static_cast<int>(celebration->bursts.size()));
    std::set<std::uint32_t> palette;
    for (auto type : colours) palette.insert(toPixel(content::ItemColour(type)));
    int pieces = 0;
    for (const auto& burst : celebration->bursts)
      for (const auto& piece : burst->particles()) {
        EXPECT_EQ(palette.count(toPixel(piece.color)), 1u) << std::hex << toPixel(piece.color);
        ++pieces;
      }
    EXPECT_GT(pieces, 50);
    // The symbols thrown with them: only in the colour-blind palette, each its colour's, flying
    // and then gone.
    if (!colorBlind) {
      EXPECT_EQ(celebration->SymbolsFlying(), 0);
      continue;
    }
    EXPECT_EQ(celebration->SymbolsFlying(), static_cast<int>(celebration->symbols.size()));
    std::set<std::string> glyphs;
    for (const auto& piece : celebration->symbols) {
      EXPECT_EQ(piece.text->text, content::ItemSymbolGlyph(piece.type));
      EXPECT_EQ(toPixel(engine::Color(piece.text->color.r, piece.text->color.g, piece.text->color.b, 1.0f)),
                toPixel(content::ItemColour(piece.type)));
      EXPECT_GT(glm::distance(piece.rect->anchoredPosition(), piece.origin), 50.0f) << "thrown";
      glyphs.insert(piece.text->text);
    }
    EXPECT_EQ(glyphs.size(), colours.size());
    auto shower = Shot("win_colorblind.png", false);
    int drawn = 0;
    for (const auto& piece : celebration->symbols) drawn += screentest::StandOutPixels(shower, piece.text.Get()) > 8;
    EXPECT_GT(drawn, static_cast<int>(celebration->symbols.size()) / 3) << "symbols seen on the screen";
    RunFor(content::ui::WinCelebration::kSymbolLifetime);
    EXPECT_EQ(celebration->SymbolsFlying(), 0);
  }
}

}  // namespace

namespace {

// On a fresh data directory level 1 plays its tutorial: the hand, pressed over the middle node at
// the start of its drag, is drawn where its model is.
TEST_F(GameScreensTest, TheTutorialHandOverLevelOne) {
  namespace hand = Main::TutorialHand::Scripts;
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  hand::TutorialHandGesture* gesture = nullptr;
  for (int i = 0; i < 600; ++i) {
    RunFrames(1);
    gesture = engine::FindObjectOfType<hand::TutorialHandGesture>();
    if (!gesture || gesture->Current() != hand::HandAnimationType::Drag || gesture->CycleTime() < 2.0f) continue;
    const float phase = std::fmod(gesture->CycleTime(), gesture->DragCycleSeconds());
    if (phase >= gesture->pressSeconds && phase < gesture->pressSeconds + 0.1f) break;
  }
  ASSERT_NE(gesture, nullptr);
  ASSERT_GT(gesture->Pressed(), 0.9f) << "the finger is down over the node";
  auto img = Shot("tutorial_hand.png");

  // The same frame without the hand: what changes lies around the model's place on the screen.
  engine::Camera* cam = engine::Camera::main();
  const glm::vec3 tip = cam->WorldToScreenPoint(gesture->model->position());
  gesture->model->gameObject()->SetActive(false);
  std::string bare = dataDir + "/bare.png";
  ASSERT_TRUE(window.SaveScreenshot(bare));
  auto without = frontend::ReadPng(bare);
  ASSERT_TRUE(without);
  int near = 0, far = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (img.At(x, y) == without->At(x, y)) continue;
      const float dx = static_cast<float>(x) - tip.x, dy = static_cast<float>(img.height - y) - tip.y;
      (dx * dx + dy * dy < 280.0f * 280.0f ? near : far) += 1;
    }
  EXPECT_GT(near, 2000) << "the hand is drawn at its model";
  EXPECT_EQ(far, 0) << "and nowhere else";
  ExpectLike(img, "tutorial_hand.png");
}

}  // namespace

// Any window shape: the HUD keeps to the screen's edges and the board fills the space under it.
TEST_F(GameScreensTest, TheBoardFillsTheSpaceUnderTheHudOnAnyWindowShape) {
  struct Case {
    int w, h;
  };
  for (const Case k : {Case{720, 1280}, Case{1280, 720}, Case{534, 950}, Case{600, 1300}}) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    window.Close();
    frontend::WindowOptions o;
    o.offscreen = true;
    o.width = k.w;
    o.height = k.h;
    ASSERT_TRUE(window.Open(o));
    PlayerPrefKeys::SetIsTutorialFinished(true);
    engine::SceneManager::LoadSceneNow(content::SceneForLevel(5));
    RunFrames(3);
    // The HUD: the settings button in the top-right corner, the upgrades button at the left edge.
    auto* settings = engine::GameObject::Find(content::ui::kSettingsButtonName);
    auto* upgrades = engine::GameObject::Find(content::ui::kUpgradesButtonName);
    ASSERT_TRUE(settings && upgrades);
    const float scale = std::min(k.w / 720.0f, k.h / 1280.0f);
    auto sr = settings->GetComponent<engine::ui::Image>()->ScreenRect();
    auto ur = upgrades->GetComponent<engine::ui::Image>()->ScreenRect();
    EXPECT_NEAR(sr.x + sr.width, k.w - 24 * scale, 1.5f);
    EXPECT_NEAR(sr.y + sr.height, k.h - 44 * scale, 1.5f);
    EXPECT_NEAR(ur.x, 24 * scale, 1.5f);
    // The board: every shelf on screen, under the HUD, and together they span most of the free
    // height or width.
    float top = 0, bottom = 1e9f, left = 1e9f, right = 0;
    for (auto* shelf : engine::FindObjectsOfType<Main::Scripts::Sort::Shelf::Shelf>()) {
      const glm::vec3 c = shelf->transform()->position();
      for (glm::vec3 corner : {c + glm::vec3(-1.2f, 0, -0.6f), c + glm::vec3(1.2f, 0, 0.6f)}) {
        const glm::vec3 p = ScreenOf(corner);
        top = std::max(top, p.y), bottom = std::min(bottom, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
      }
    }
    const float hudBottom = k.h - content::ui::kHudHeight * scale;
    EXPECT_LE(top, hudBottom);
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, static_cast<float>(k.w));
    EXPECT_GE(bottom, 0.0f);
    const float freeH = hudBottom, spanH = top - bottom, spanW = right - left;
    EXPECT_TRUE(spanH > 0.6f * freeH || spanW > 0.8f * k.w) << "board " << spanW << "x" << spanH;
    // Landscape is no stamp: the shelves alone take two fifths of the window's height (a third,
    // under a HUD scaled by the height ratio and a camera that kept its authored place).
    if (k.w > k.h) {
      EXPECT_GT(spanH, 0.4f * k.h);
    }
  }
}

// Colour is not the only cue: every book shows its colour's symbol on its pages, dark on the cream,
// in the usual palette and in the colour-blind one (a stored setting).
TEST_F(GameScreensTest, EveryBookShowsItsColoursSymbolInBothPalettes) {
  for (bool colorBlind : {false, true}) {
    SCOPED_TRACE(colorBlind ? "colour-blind" : "usual");
    PlayerPrefKeys::SetIsTutorialFinished(true);
    PlayerPrefKeys::SetColorBlindMode(colorBlind);
    // The authored Ladder board (once level 8's), whose books the references show.
    engine::SceneManager::LoadSceneNow(content::GameSceneName("Ladder"));
    RunFrames(60);
    EXPECT_EQ(content::ColorBlindPalette(), colorBlind);
    auto img = Shot(colorBlind ? "books_colorblind.png" : "books.png");
    int books = 0;
    std::set<Main::Scripts::Sort::NodeItemType> colours;
    for (auto* item : engine::FindObjectsOfType<Main::Scripts::Sort::NodeItem>()) {
      auto* symbol = item->transform()->Find(content::kItemSymbolName);
      ASSERT_NE(symbol, nullptr);
      const glm::vec3 centre = ScreenOf(symbol->position());
      // The pages beside the symbol, further along the book.
      const glm::vec3 pages = ScreenOf(symbol->position() + item->transform()->forward() * 0.13f);
      const std::uint32_t ink = img.At(static_cast<int>(centre.x), img.height - static_cast<int>(centre.y));
      const std::uint32_t paper = img.At(static_cast<int>(pages.x), img.height - static_cast<int>(pages.y));
      EXPECT_GT(screentest::ChannelDistance(ink, paper), colorBlind ? 300 : 150)
          << "book " << static_cast<int>(item->nodeItemType) << std::hex << " ink " << ink << " paper " << paper;
      ++books;
      colours.insert(item->nodeItemType);
    }
    EXPECT_GE(books, 6);
    EXPECT_GE(colours.size(), 3u);
    ExpectLike(img, colorBlind ? "books_colorblind.png" : "books.png");
  }
}
