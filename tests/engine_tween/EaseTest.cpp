/*
 * Checks the easing functions from four sides: their end points, the symmetry between the in, out
 * and in-out forms, values worked out by hand, and the overshoot of the back and elastic curves.
 * The first two tests walk the kFamilies table, so a row added there is covered by both. The
 * hand-worked values catch what symmetry cannot, such as a wrong exponent used alike in all three
 * forms of a family.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::ease::Evaluate;

struct Family {
  Ease in, out, inOut;
};

// Linear has no in and out forms and so no row here; the end point test checks it separately.
const std::vector<Family> kFamilies = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}, {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (const Family& f : kFamilies)
    for (Ease e : {f.in, f.out, f.inOut}) {
      // The tolerance would just admit 2^(10(t - 1)), which is about 0.00098 and not 0 at t = 0.
      EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-3f) << engine::ease::Name(e);
      EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-3f) << engine::ease::Name(e);
    }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

// Out is In mirrored in time and value, and in-out is point-symmetric about the middle: a formula
// copied into the wrong slot breaks one of these.
TEST(EaseTest, OutMirrorsInAndInOutIsSymmetric) {
  for (const Family& f : kFamilies)
    for (float t : {0.1f, 0.25f, 0.4f, 0.7f, 0.9f}) {
      // For quad at t = 0.25 both sides are 1 - 0.75^2 = 0.4375.
      EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 2e-3f) << engine::ease::Name(f.out) << " t=" << t;
      // For quad the pair at 0.25 and 0.75 is 0.125 + 0.875.
      EXPECT_NEAR(Evaluate(f.inOut, t) + Evaluate(f.inOut, 1.0f - t), 1.0f, 2e-3f)
          << engine::ease::Name(f.inOut) << " t=" << t;
    }
}

TEST(EaseTest, ValuesWorkedOutByHand) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // InCirc is 1 - sqrt(1 - 0.36) = 0.2. OutBounce first touches 1 at t = 1 / 2.75; t = 0.5 lies in
  // the second arc, centred on 1.5 / 2.75, and gives 0.765625.
  const std::vector<Case> cases = {
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 1.0f / 32.0f},
      {Ease::InCirc, 0.6f, 0.2f},
      // (s + 1) t^3 - s t^2 with s = 1.70158 at t = 0.5
      {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::OutBounce, 0.5f, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << engine::ease::Name(c.ease);
  // Amplitude 1, period 0.3: 2^-5 * sin((0.5 - 0.075) * 2pi / 0.3) + 1.
  EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.5f, 1.0f),
              1.0f + std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 6.2831853f / 0.3f), 1e-4f);
}

TEST(EaseTest, BackOvershootsAndElasticRings) {
  float maxOutBack = 0.0f, minInBack = 0.0f, maxOutElastic = 0.0f;
  for (int i = 0; i <= 100; ++i) {
    float t = static_cast<float>(i) / 100.0f;
    maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
    minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
    maxOutElastic = std::max(maxOutElastic, Evaluate(Ease::OutElastic, t));
  }
  // The peak may fall between two of the 101 samples, which the tolerance covers. InBack is the
  // mirror image, so its lowest value is 1 - 1.0998.
  EXPECT_NEAR(maxOutBack, 1.0998f, 2e-3f);  // the classic 10 % overshoot of s = 1.70158
  EXPECT_NEAR(minInBack, -0.0998f, 2e-3f);
  // The third argument is the overshoot for back eases: 3 gives 1.224 here, the default about
  // 1.099.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.6f, 3.0f), Evaluate(Ease::OutBack, 0.6f));  // more overshoot asked, more given
  EXPECT_GT(maxOutElastic, 1.2f);
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f, 1.0f), 1.2f);  // amplitude 1: 1 + cos(pi / 3) / 2
}

}  // namespace
