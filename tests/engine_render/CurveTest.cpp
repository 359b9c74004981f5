#include "engine/render/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/io/Json.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(CurveTest, ThreeKeysWithTangentsMatchHandComputedHermiteValues) {
  // Values worked out with h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2,
  // tangents scaled by each segment's length (1, then 2).
  AnimationCurve c{Keyframe(0, 0, 0, 2), Keyframe(1, 1, 0.5f, -1), Keyframe(3, 2, 1, 0)};
  const std::pair<float, float> cases[] = {
      {-1.0f, 0.0f},        // held at the first key
      {0.0f, 0.0f},
      {0.25f, 0.4140625f},  // 0.140625*2 + 0.15625*1 - 0.046875*0.5
      {0.5f, 0.6875f},      // 0.125*2 + 0.5*1 - 0.125*0.5
      {1.0f, 1.0f},
      {1.5f, 0.78125f},     // 0.84375*1 - 0.140625*2 + 0.15625*2 - 0.046875*2
      {2.0f, 1.0f},         // 0.5*1 - 0.125*2 + 0.5*2 - 0.125*2
      {3.0f, 2.0f},
      {7.0f, 2.0f},         // held at the last key
  };
  for (auto [t, v] : cases) EXPECT_NEAR(c.Evaluate(t), v, 1e-6f) << "t = " << t;
}

TEST(CurveTest, ConstructorsAndDegenerateCurves) {
  AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_NEAR(linear.Evaluate(0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(linear.Evaluate(1.5f), 3.0f, 1e-6f);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
  // Equal times give a single key: its value everywhere.
  AnimationCurve single = AnimationCurve::Linear(1, 5, 1, 9);
  EXPECT_EQ(single.length(), 1);
  EXPECT_EQ(single.Evaluate(-3), 5.0f);
  EXPECT_EQ(single.Evaluate(8), 5.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
  // An infinite tangent holds the segment's start value (a step), never a NaN.
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step{Keyframe(0, 1, 0, inf), Keyframe(1, 3, 0, 0)};
  EXPECT_EQ(step.Evaluate(0.7f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 3.0f);
  EXPECT_EQ(linear.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(CurveTest, KeysStayInTimeOrder) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(0.5f, 5), 1);
  EXPECT_EQ(c.AddKey(0.5f, 7), -1);  // that time is taken
  EXPECT_EQ(c[1].value, 5.0f);
  AnimationCurve unsorted{Keyframe(2, 1), Keyframe(0, 0)};
  EXPECT_EQ(unsorted[0].time, 0.0f);
}

TEST(CurveTest, ReadsAndWritesJson) {
  auto r = engine::FromJson<AnimationCurve>(
      R"({"keys": [{"time": 1, "value": 1, "inTangent": 0.5, "extra": true}, {"time": 0, "value": 0, "outTangent": 2}]})");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.value->length(), 2);
  EXPECT_EQ((*r.value)[0], Keyframe(0, 0, 0, 2));
  EXPECT_EQ((*r.value)[1], Keyframe(1, 1, 0.5f, 0));
  auto back = engine::FromJson<AnimationCurve>(engine::ToJson(*r.value));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back.value, *r.value);
  EXPECT_FALSE(engine::FromJson<AnimationCurve>(R"({"keys": [{"time": "soon"}]})").ok());
  EXPECT_FALSE(engine::FromJson<AnimationCurve>("{").ok());
}

}  // namespace
