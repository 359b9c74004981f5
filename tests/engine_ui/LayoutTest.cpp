/*
 * Checks UI rectangles, canvas scaling, the fill range and drawing order against values worked out
 * by hand. The fixed figures are screen pixels on a 720 by 1280 screen, with the origin at the
 * bottom left and y going up. The layout tests place a RectTransform by anchor preset, size and
 * anchored position, in that order, and read the result back through WorldRect. Two of them also
 * change the size of the screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/Text.h"
#include "UiFixture.h"

namespace {

using namespace uitest;

// Takes two opposite corners, not a corner and a size, so that the expected figures can be read
// straight off the screen.
void ExpectRect(const engine::ui::Rect& r, float x0, float y0, float x1, float y1) {
  EXPECT_NEAR(r.x, x0, 1e-3f);
  EXPECT_NEAR(r.y, y0, 1e-3f);
  EXPECT_NEAR(r.x + r.width, x1, 1e-3f);
  EXPECT_NEAR(r.y + r.height, y1, 1e-3f);
}

TEST_F(UiTest, AnchorPresetsPlaceTheRectangleInScreenPixels) {
  Canvas* canvas = MakeCanvas("Canvas");
  struct Case {
    AnchorPresets preset;
    glm::vec2 sizeDelta, anchored;
    float x0, y0, x1, y1;  // expected screen rectangle
  };
  // TopLeft: the left edge is 0 + 10 and the top is 1280 - 20 = 1260, with the size going right
  // and down from there. On a stretched axis sizeDelta is added to the parent's size: 720 - 20 =
  // 700, centred from 10 to 710.
  const Case cases[] = {
      {AnchorPresets::TopLeft, {100, 50}, {10, -20}, 10, 1210, 110, 1260},
      {AnchorPresets::MiddleCenter, {100, 50}, {10, -20}, 320, 595, 420, 645},
      {AnchorPresets::BottomRight, {100, 50}, {10, -20}, 630, -20, 730, 30},
      {AnchorPresets::StretchAll, {-20, -40}, {0, 0}, 10, 20, 710, 1260},
      {AnchorPresets::HorStretchTop, {-20, 50}, {0, -10}, 10, 1220, 710, 1270},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.preset));
    auto* go = engine::GameObject::CreateWith<RectTransform>("R", canvas->transform());
    auto* rt = Rect(go);
    // The figures hold only if the pivot goes to the preset's corner along with the anchors, which
    // is what true asks for. With a central pivot the TopLeft case would start at x = -40.
    rt->SetAnchorPreset(k.preset, true);
    rt->SetSizeDelta(k.sizeDelta);
    rt->SetAnchoredPosition(k.anchored);
    ExpectRect(rt->WorldRect(), k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(rt->anchoredPosition(), k.anchored);
  }
}

TEST_F(UiTest, ChildrenKeepTheirAnchoredPositionsWhenTheParentResizes) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* panel = Box("Panel", canvas->transform(), {0, 0}, {200, 200});
  auto* corner = engine::GameObject::CreateWith<RectTransform>("Corner", panel->transform());
  Rect(corner)->SetAnchorPreset(AnchorPresets::TopRight, true);
  Rect(corner)->SetSizeDelta({20, 20});
  Rect(corner)->SetAnchoredPosition({-10, -10});
  auto* fill = engine::GameObject::CreateWith<RectTransform>("Fill", panel->transform());
  Rect(fill)->SetAnchorPreset(AnchorPresets::StretchAll);
  Rect(fill)->SetSizeDelta({0, 0});
  // The panel is centred on (360, 640) and ends at (460, 740); the corner box ends 10 in from
  // that. Doubling the panel moves its corner, and so the box, by 100 each way.
  ExpectRect(Rect(corner)->WorldRect(), 430, 710, 450, 730);
  Rect(panel)->SetSizeDelta({400, 400});
  ExpectRect(Rect(corner)->WorldRect(), 530, 810, 550, 830);
  ExpectRect(Rect(fill)->WorldRect(), 160, 440, 560, 840);
  EXPECT_EQ(Rect(corner)->anchoredPosition(), glm::vec2(-10, -10));
}

TEST_F(UiTest, TheAnchoredPositionFollowsMovesMadeThroughTheTransform) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* a = Box("A", canvas->transform(), {0, 0}, {50, 50});
  a->transform()->SetPosition({100, 100, 0});
  // Counted from the canvas centre: 100 - 360 and 100 - 640.
  EXPECT_EQ(Rect(a)->anchoredPosition(), glm::vec2(-260, -540));
  // Re-parented, it keeps its place on screen and counts from its new parent.
  auto* other = Box("Other", canvas->transform(), {200, 0}, {100, 100});
  Rect(other)->SetAnchorPreset(AnchorPresets::BottomLeft, true);
  a->transform()->SetParent(other->transform());
  EXPECT_EQ(glm::vec2(a->transform()->position()), glm::vec2(100, 100));
  // Read back instead of written as a number, because the preset set above has moved the box.
  glm::vec2 otherBottomLeft = Rect(other)->WorldRect().min();
  // Centre anchors of the new parent sit 50 pixels into it.
  EXPECT_EQ(Rect(a)->anchoredPosition(), glm::vec2(100, 100) - (otherBottomLeft + glm::vec2(50, 50)));
}

TEST_F(UiTest, TheReferenceResolutionScalesToTheScreen) {
  struct Case {
    int w, h;
    glm::vec2 reference;
    float match, scale;
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
  };
  // With matching, 1440 by 1280 has a width ratio of 2 and a height ratio of 1. Match 0 takes the
  // first, 1 the second, and 0.5 their geometric mean, the root of 2, not 1.5. A reference of zero
  // gives no ratio, so the scale must be 1.
  const Case cases[] = {
      // Expand: the smaller ratio, whatever the match, so the whole reference fits (portrait and
      // landscape windows alike).
      {1080, 1920, {720, 1280}, 0.5f, 1.5f, ScreenMatchMode::Expand},
      {1600, 900, {720, 1280}, 0.5f, 900.0f / 1280.0f, ScreenMatchMode::Expand},
      {540, 1280, {720, 1280}, 1.0f, 0.75f, ScreenMatchMode::Expand},
      {1080, 1920, {720, 1280}, 0.0f, 1.5f},
      {1440, 1280, {720, 1280}, 0.0f, 2.0f},
      {1440, 1280, {720, 1280}, 1.0f, 1.0f},
      {1440, 1280, {720, 1280}, 0.5f, std::sqrt(2.0f)},
      {1440, 1280, {0, 0}, 0.0f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " match " << k.match);
    engine::Screen::width = k.w;
    engine::Screen::height = k.h;
    // Made inactive so that all the canvas settings are in place before it is switched on.
    auto* go = engine::GameObject::CreateWith<RectTransform>("Canvas", nullptr, false);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->referenceResolution = k.reference;
    canvas->matchWidthOrHeight = k.match;
    canvas->screenMatchMode = k.mode;
    go->SetActive(true);
    EXPECT_NEAR(canvas->scaleFactor(), k.scale, 1e-5f);
    // The canvas measures itself in reference units; times the scale, that must give the screen's
    // width.
    EXPECT_NEAR(canvas->rectTransform()->size().x * k.scale, static_cast<float>(k.w), 1e-2f);
    // A 100-unit box 10 units in from the top right corner.
    auto* box = engine::GameObject::CreateWith<RectTransform>("Box", go->transform());
    Rect(box)->SetAnchorPreset(AnchorPresets::TopRight, true);
    Rect(box)->SetSizeDelta({100, 100});
    Rect(box)->SetAnchoredPosition({-10, -10});
    const float s = k.scale;
    // The margin scales along with the box: its far edge is (10 + 100) * s from the corner.
    ExpectRect(Rect(box)->WorldRect(), k.w - 110 * s, k.h - 110 * s, k.w - 10 * s, k.h - 10 * s);
    engine::Destroy(go);
  }
}

TEST_F(UiTest, AScreenChangeRefitsCanvasesAtTheNextFrame) {
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->referenceResolution = {720, 1280};
  auto* box = engine::GameObject::CreateWith<RectTransform>("Box", canvas->transform());
  Rect(box)->SetAnchorPreset(AnchorPresets::TopRight, true);
  Rect(box)->SetSizeDelta({100, 100});
  Rect(box)->SetAnchoredPosition({-10, -10});
  engine::Screen::width = 1080;
  engine::Screen::height = 1920;
  // The refit happens in the frame, not on setting the size. Both ratios are 1.5, so 110 units
  // become 165 pixels and 10 become 15.
  RunFrames(1);
  ExpectRect(Rect(box)->WorldRect(), 1080 - 165, 1920 - 165, 1080 - 15, 1920 - 15);
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* img = Box("Bar", canvas->transform(), {0, 0}, {10, 10})->AddComponent<Image>();
  // NaN fails each comparison, so a plain clamp could let it through; it must come out as 0.
  const std::pair<float, float> cases[] = {
      {-1.0f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (auto [in, out] : cases) {
    img->SetFillAmount(in);
    EXPECT_EQ(img->fillAmount(), out) << in;
  }
}

TEST_F(UiTest, GraphicsDrawInCanvasOrderThenTreeOrder) {
  // The canvas with the higher order is made first, so creation order alone would give the wrong
  // result.
  Canvas* over = MakeCanvas("Over", 3);
  Canvas* base = MakeCanvas("Base", 0);
  auto* a = Box("A", base->transform(), {0, 0}, {10, 10})->AddComponent<Image>();
  auto* b = Box("B", base->transform(), {0, 0}, {10, 10})->AddComponent<Image>();
  auto* c = Box("C", over->transform(), {0, 0}, {10, 10})->AddComponent<Text>();
  auto* nestedGo = engine::GameObject::CreateWith<RectTransform>("Nested", a->transform());
  auto* nested = nestedGo->AddComponent<Canvas>();
  // With its own sorting the nested canvas leaves its place under A: D is drawn after C, since 5
  // is above 3.
  nested->overrideSorting = true;
  nested->sortingOrder = 5;
  auto* d = Box("D", nestedGo->transform(), {0, 0}, {10, 10})->AddComponent<Image>();
  std::vector<Graphic*> expected{a, b, c, d};
  EXPECT_EQ(Canvas::GraphicsInDrawOrder(), expected);
  // Moves B before A among siblings. D stays last although its canvas is a child of A.
  b->transform()->SetAsFirstSibling();
  expected = {b, a, c, d};
  EXPECT_EQ(Canvas::GraphicsInDrawOrder(), expected);
}

}  // namespace
