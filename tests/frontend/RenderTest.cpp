#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "support/Headless.h"

namespace {
using namespace engine;

class RenderTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  void SetUp() override {
    HeadlessTest::SetUp();
    frontend::WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.offscreen = true;
    // A fatal failure here makes the test framework skip the test body, while TearDown still runs.
    ASSERT_TRUE(window.Open(o));
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    // Moved back along z, so that a box left at its starting place lies in front of the camera.
    camGo->transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
  }
  // Uses EXPECT because the fatal ASSERT macros need a function returning void. If the file can't
  // be read, the test goes on with an empty image.
  frontend::Image Shot() {
    std::string path = dataDir + "/shot.png";
    EXPECT_TRUE(window.SaveScreenshot(path));
    auto img = frontend::ReadPng(path);
    EXPECT_TRUE(img);
    return img ? *img : frontend::Image{};
  }
};

TEST_F(RenderTest, ABoxInFrontOfTheCameraCoversTheCentreInItsShadedColour) {
  auto* box = GameObject::Create("box")->AddComponent<BoxRenderer>();
  box->SetSharedMaterial(Material::Create("red", Colors::red));
  RunFrames(1);
  auto img = Shot();
  // Stops here on an empty image, before pixels are read from it.
  ASSERT_EQ(img.width, 360);
  std::uint32_t centre = img.At(180, 320);
  EXPECT_GT(centre >> 24, 0x80u);            // red
  EXPECT_LT((centre >> 16) & 0xff, 0x20u);   // no green
  // The mask drops the alpha byte, so only red, green and blue must be zero.
  EXPECT_EQ(img.At(5, 5) & 0xffffff00u, 0u);  // background black at the corner
}

TEST_F(RenderTest, UiImageAndTextDrawInTheirRectangles) {
  auto* canvasGo = GameObject::CreateWith<ui::RectTransform>("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  auto* panel = GameObject::CreateWith<ui::RectTransform>("Panel", canvasGo->transform());
  // The cast is unchecked and holds only because CreateWith was given RectTransform above.
  auto* rt = static_cast<ui::RectTransform*>(panel->transform());
  rt->SetAnchorPreset(ui::AnchorPresets::BottomLeft, true);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({100, 50});
  panel->AddComponent<ui::Image>()->color = Colors::blue;
  auto* label = GameObject::CreateWith<ui::RectTransform>("Label", canvasGo->transform());
  auto* lrt = static_cast<ui::RectTransform*>(label->transform());
  lrt->SetAnchorPreset(ui::AnchorPresets::TopLeft, true);
  lrt->SetAnchoredPosition({0, 0});
  lrt->SetSizeDelta({200, 60});
  auto* text = label->AddComponent<ui::Text>();
  text->text = "LEVEL 1";
  text->fontSize = 40;
  text->color = Colors::white;
  RunFrames(1);
  auto img = Shot();
  // The image sits at the bottom left (screen y grows downwards in the picture).
  EXPECT_EQ(img.At(50, 640 - 25) >> 8, 0x0000ffu);
  // The 100 by 50 panel covers columns 0 to 99 and picture rows 590 to 639. Row 615 is therefore
  // blue at x 50 and still background at x 150.
  EXPECT_EQ(img.At(150, 640 - 25) >> 8, 0u);
  int lit = 0;
  // Scans the label's own 200 by 60 area at the top left. Red above half is enough to spot white
  // glyphs on black.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) lit += (img.At(x, y) >> 24) > 0x80;
  EXPECT_GT(lit, 200);  // the label's glyphs
}

}  // namespace

namespace {
using namespace engine;

// Reuses the window and camera set up by the base fixture under a suite name of its own.
class RingRenderTest : public RenderTest {};

TEST_F(RingRenderTest, AGraphicWithARingMaterialDrawsTheArcOfItsProgress) {
  auto* canvasGo = GameObject::CreateWith<ui::RectTransform>("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  auto* ringGo = GameObject::CreateWith<ui::RectTransform>("Ring", canvasGo->transform());
  auto* rt = static_cast<ui::RectTransform*>(ringGo->transform());
  rt->SetAnchorPreset(ui::AnchorPresets::MiddleCenter, true);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({200, 200});
  auto* image = ringGo->AddComponent<ui::Image>();
  image->material = Material::Create("ring", Colors::green);
  image->material->SetFloat("_R", 0.5f);  // the right half, from the top round to the bottom
  RunFrames(1);
  auto img = Shot();
  // The shift binds tighter than the mask, so this reads the green byte. Requiring low red as well
  // keeps white or yellow from passing as green.
  auto green = [&](int x, int y) { return (img.At(x, y) >> 16 & 0xff) > 0x80 && (img.At(x, y) >> 24) < 0x40; };
  // The rectangle is 200 wide and centred on (180, 320), so its edges lie 100 pixels out and a
  // point 90 pixels out falls just inside them.
  EXPECT_TRUE(green(180 + 90, 320));   // right side of the ring
  EXPECT_FALSE(green(180 - 90, 320));  // left side: not reached yet
  EXPECT_FALSE(green(180, 320));       // the middle stays open
}

}  // namespace

namespace {
TEST(WindowFitTest, TheFirstWindowFitsTheUsableAreaInThePhonesShape) {
  struct Case {
    frontend::WindowSize wanted, area, expected;
  };
  const Case cases[] = {
      {{720, 1280}, {1920, 1080}, {534, 950}},   // a full-HD desktop: 88 % of its height
      {{720, 1280}, {1366, 768}, {380, 675}},    // a small laptop
      {{720, 1280}, {1920, 1040}, {514, 915}},   // less a 40-point panel
      {{720, 1280}, {2560, 1600}, {720, 1280}},  // room enough: as asked
      {{720, 1280}, {0, 0}, {720, 1280}},        // no area known: as asked
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.area.width << "x" << k.area.height);
    const frontend::WindowSize got = frontend::FitWindowSize(k.wanted, k.area);
    EXPECT_EQ(got.width, k.expected.width);
    EXPECT_EQ(got.height, k.expected.height);
    EXPECT_LE(got.height, k.area.height > 0 ? k.area.height : got.height);
    // The phone's shape, to a pixel.
    EXPECT_NEAR(static_cast<double>(got.width) / got.height, 720.0 / 1280.0, 1.0 / got.height);
  }
}
}  // namespace

namespace {
using namespace engine;

// A red quad turned on a blue backdrop, a red round UI image and a red level UI rectangle: with
// soft edges the slanted and round ones show pixels between red and blue along their edges, the
// level one none; drawn hard, none shows any.
TEST_F(RenderTest, SlantedAndRoundEdgesAreSmoothAndLevelOnesStayCrisp) {
  Camera::main()->backgroundColor = {0, 0, 1, 1};
  auto* quadGo = GameObject::Create("quad");
  quadGo->transform()->SetPosition({-1.0f, 2.0f, 0.0f});
  quadGo->transform()->SetEulerAngles({0, 0, 20});
  auto* quad = quadGo->AddComponent<QuadRenderer>();
  quad->size = {2.0f, 2.0f};
  quad->SetSharedMaterial(Material::Create("red", Colors::red));
  auto* canvasGo = GameObject::CreateWith<ui::RectTransform>("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  auto place = [&](const char* name, glm::vec2 at, glm::vec2 size) {
    auto* go = GameObject::CreateWith<ui::RectTransform>(name, canvasGo->transform());
    auto* rt = static_cast<ui::RectTransform*>(go->transform());
    rt->SetAnchorPreset(ui::AnchorPresets::BottomLeft, true);
    rt->SetAnchoredPosition(at);
    rt->SetSizeDelta(size);
    auto* image = go->AddComponent<ui::Image>();
    image->color = Colors::red;
    return image;
  };
  place("round", {40.0f, 40.0f}, {101.0f, 101.0f})->sprite = "circle";
  place("level", {220.0f, 40.0f}, {100.0f, 60.0f});
  // Mixed: both red and blue in the pixel. Areas: the quad (upper half), the round, the rectangle.
  auto mixed = [](const frontend::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (img.At(x, y) >> 24) > 40 && (img.At(x, y) >> 8 & 0xff) > 40;
    return n;
  };
  frontend::SceneRenderer* scene = window.scene();
  ASSERT_NE(scene, nullptr);
  for (bool soft : {true, false}) {
    scene->antialias = soft;
    RunFrames(1);
    const auto img = Shot();
    const int quadEdge = mixed(img, 0, 0, 360, 400), roundEdge = mixed(img, 30, 640 - 150, 150, 640 - 30);
    const int levelEdge = mixed(img, 210, 640 - 110, 330, 640 - 30);
    if (soft) {
      EXPECT_GT(quadEdge, 100) << "the turned quad's edges";
      EXPECT_GT(roundEdge, 60) << "the round's edge";
    } else {
      EXPECT_EQ(quadEdge, 0);
      EXPECT_EQ(roundEdge, 0);
    }
    EXPECT_EQ(levelEdge, 0) << "a level rectangle stays crisp";
  }
}

}  // namespace

namespace {
using namespace engine;

// A replay's window may be smaller than the recorded screen (a laptop) or be resized while it
// plays: the game's screen keeps the recorded size, which the recorded pointer positions need, and
// the whole frame is shown scaled into the window, its shape kept.
using FixedScreenTest = testsupport::HeadlessTest;

TEST_F(FixedScreenTest, TheScreenKeepsItsSizeAndTheFrameIsScaledIntoTheWindow) {
  frontend::Window window;
  frontend::WindowOptions o;
  o.width = 360;
  o.height = 640;
  o.offscreen = true;
  o.fixedScreen = true;
  ASSERT_TRUE(window.Open(o));
  auto* camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
  camGo->transform()->SetPosition({0, 0, -10});
  auto* box = GameObject::Create("box")->AddComponent<BoxRenderer>();
  box->SetSharedMaterial(Material::Create("red", Colors::red));

  SDL_SetWindowSize(window.window(), 180, 640);
  window.PumpEvents();
  EXPECT_EQ(Screen::width, 360);
  EXPECT_EQ(Screen::height, 640);
  RunFrames(1);
  window.Render();

  // What the window shows: the 360 x 640 frame at half size, centred, black above and below.
  SDL_SetRenderTarget(window.renderer(), nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(window.renderer(), &w, &h);
  ASSERT_EQ(w, 180);
  ASSERT_EQ(h, 640);
  std::vector<std::uint32_t> shown(static_cast<std::size_t>(w * h));
  ASSERT_EQ(SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA8888, shown.data(), w * 4), 0);
  const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * w + x)]; };
  const std::uint32_t centre = at(90, 320);
  EXPECT_GT(centre >> 24, 0x80u) << std::hex << centre;  // the red box
  EXPECT_LT((centre >> 16) & 0xff, 0x20u) << std::hex << centre;
  EXPECT_EQ(at(90, 20) & 0xffffff00u, 0u);           // above the frame
  EXPECT_EQ(at(90, 620) & 0xffffff00u, 0u);          // below it
  const std::uint32_t edge = at(2, 170);  // the frame's own blue backdrop, at its edge
  EXPECT_LT(edge >> 16, 0x1010u) << std::hex << edge;
  EXPECT_GT((edge >> 8) & 0xff, 0xf0u) << std::hex << edge;
  window.Close();
}
}  // namespace
