/*
 * Maps a progress t to an eased value, with one formula per Ease. Evaluate computes the simple
 * curves in place and hands bounce and elastic to the helpers above it. Many Out curves are the In
 * curve turned round, 1 - In(1 - t), and the InOut ones squeeze both into halves that meet at 0.5.
 * Back and elastic can leave the range 0 to 1 on the way.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ease {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Penner's elastic with amplitude a and period p; s is the phase that makes the curve start at 0.
float ElasticCore(float t, float a, float p) {
  float s;
  // Asin needs an argument of at most 1, so smaller amplitudes are raised to 1, for which the
  // phase is a quarter period.
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    s = p / (2.0f * kPi) * std::asin(1.0f / a);
  }
  // At t = 0 the sine is -1/a, so the result is -1, which InElastic negates to land on 1.
  return a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p);
}

// The ends are returned exactly: at t = 0 the exponential is still 2^-10, not zero. A period of
// zero or less selects the default, which also avoids a division by zero.
float InElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (p <= 0.0f) p = 0.3f;
  return -ElasticCore(t - 1.0f, a, p);
}

float OutElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (p <= 0.0f) p = 0.3f;
  return 1.0f - InElastic(1.0f - t, a, p);
}

// The default period is chosen here, before the halves are called, because they would otherwise
// put in their own 0.3.
float InOutElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (p <= 0.0f) p = 0.45f;
  if (t < 0.5f) return 0.5f * InElastic(2.0f * t, a, p);
  return 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, a, p);
}
}  // namespace

// Here s is the overshoot for the Back curves and the amplitude for the elastic ones; period
// matters to elastic only. t is not clamped in general, so for instance Linear returns values
// outside 0 to 1 unchanged.
float Evaluate(Ease e, float t, float s, float period) {
  switch (e) {
    case Ease::Unset:
    case Ease::Custom:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      // Runs from -1 at t = 0.5 to 0 at t = 1, so this half goes from 0.5 to 1.
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float u = t - 1.0f;
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = t - 1.0f;
      return 1.0f + u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u * u * u + 1.0f;
    }
    // The power alone would give about 0.001 at t = 0, hence the exact start.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    // The max keeps the root real when t passes 1 slightly.
    case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc: {
      float u = t - 1.0f;
      return std::sqrt(std::max(0.0f, 1.0f - u * u));
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
      float u = 2.0f * t - 2.0f;
      return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f);
    }
    // Dips below zero first: with s = 2, t = 0.5 gives 0.25 * (1.5 - 2) = -0.125. At t = 1 the s
    // terms cancel, leaving 1.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // Enlarged because each half is scaled by 0.5, which would shrink the overshoot.
      float k = s * 1.525f;
      if (t < 0.5f) {
        float u = 2.0f * t;
        return 0.5f * (u * u * ((k + 1.0f) * u - k));
      }
      float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
    }
    case Ease::InElastic: return InElastic(t, s, period);
    case Ease::OutElastic: return OutElastic(t, s, period);
    case Ease::InOutElastic: return InOutElastic(t, s, period);
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half runs OutBounce over its full range: t = 0.25 reads it at 0.5, and t = 0.75 does
    // too.
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  return t;
}

std::string_view Name(Ease e) {
  static constexpr std::string_view names[] = {
      "Unset",     "Linear",     "InSine",      "OutSine",   "InOutSine",  "InQuad",      "OutQuad",
      "InOutQuad", "InCubic",    "OutCubic",    "InOutCubic", "InQuart",   "OutQuart",    "InOutQuart",
      "InQuint",   "OutQuint",   "InOutQuint",  "InExpo",    "OutExpo",    "InOutExpo",   "InCirc",
      "OutCirc",   "InOutCirc",  "InBack",      "OutBack",   "InOutBack",  "InElastic",   "OutElastic",
      "InOutElastic", "InBounce", "OutBounce",  "InOutBounce", "Custom"};
  // The enumerator's number is the index, so the table must follow the enum's order; a number past
  // the end gives "?".
  auto i = static_cast<std::size_t>(e);
  return i < std::size(names) ? names[i] : std::string_view("?");
}

}  // namespace engine::ease
