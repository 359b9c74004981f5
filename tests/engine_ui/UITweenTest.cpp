/*
 * Checks that tweens on UI components and materials arrive exactly at their end values, and that
 * UI tweens are tied to the component they animate. The tests step time with RunFor and RunFrames,
 * so values can be read halfway and after the end.
 */
#include "engine/ui/UITweens.h"

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/AlphaGroup.h"
#include "support/LogRecorder.h"
#include "UiFixture.h"

namespace {

using namespace uitest;

TEST_F(UiTest, UiValueTweensReachTheirEnds) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* go = Box("Bar", canvas->transform(), {0, 0}, {100, 20});
  auto* image = go->AddComponent<Image>();
  auto* group = go->AddComponent<AlphaGroup>();
  image->SetFillAmount(0.0f);
  FillAmountTo(image, 3.0f, 0.5f);  // clamped like the fill amount
  AnchorPosTo(Rect(go), {40, -30}, 0.5f);
  ColorTo(image, {0, 1, 0, 1}, 0.5f);
  FadeTo(group, 0.0f, 0.5f);
  RunFor(0.25f);
  EXPECT_GT(image->fillAmount(), 0.0f);
  // A linear run towards an unclamped 3 would be at 1.5 by now and show a full bar, so the end
  // itself has to be clamped to 1 first.
  EXPECT_LT(image->fillAmount(), 1.0f);
  RunFor(0.3f);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  EXPECT_EQ(Rect(go)->anchoredPosition(), glm::vec2(40, -30));
  EXPECT_EQ(image->color, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(image->EffectiveColor().a, 0.0f);
}

TEST_F(UiTest, UiTweensTargetTheirComponentAndDieWithIt) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* go = Box("Bar", canvas->transform(), {0, 0}, {100, 20});
  auto* image = go->AddComponent<Image>();
  image->SetFillAmount(0.0f);
  FillAmountTo(image, 0.8f, 1.0f);
  EXPECT_EQ(engine::CompleteTweens(image), 1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.8f);
  engine::Tween t = FadeTo(image, 0.0f, 1.0f);
  engine::Destroy(go);
  RunFrames(2);
  EXPECT_FALSE(t.IsActive());
  // Recording starts after the destroy, so the one error counted comes from the null image.
  testsupport::LogRecorder log;
  EXPECT_FALSE(FillAmountTo(nullptr, 1.0f, 1.0f).IsActive());
  EXPECT_EQ(log.Errors(), 1);
}

TEST_F(UiTest, MaterialTweensDriveNamedProperties) {
  engine::Material ring("Ring");
  FloatTo(&ring, 1.0f, "_R", 0.4f);
  ColorTo(&ring, {1, 0, 0, 1}, 0.4f);
  // Runs past the 0.4 seconds, so both tweens have ended before the local material goes.
  RunFor(0.5f);
  EXPECT_EQ(ring.GetFloat("_R"), 1.0f);
  EXPECT_EQ(ring.color(), engine::Color(1, 0, 0, 1));
}

}  // namespace
