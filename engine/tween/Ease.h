#pragma once
// Easing functions: the Penner set (in, out and in-out of each family) plus linear. Each maps the
// normalised time t in [0, 1] to the eased progress; back and elastic leave [0, 1] on purpose.
#include <functional>
#include <string_view>

namespace engine {

enum class Ease {
  Unset,  // the tween takes Tweens::defaultEaseType
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Custom,  // a function or curve given to SetEase
};

// A custom ease: normalised time in, progress out.
using EaseFunction = std::function<float(float)>;

namespace ease {
constexpr float kDefaultOvershoot = 1.70158f;
constexpr float kDefaultPeriod = 0.0f;  // 0: the family's usual period (0.3, or 0.45 for in-out)

// `overshootOrAmplitude` is the overshoot of back eases and the amplitude of elastic ones (an
// amplitude below 1 counts as 1); `period` is the elastic period.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = kDefaultPeriod);

std::string_view Name(Ease ease);
}  // namespace ease

}  // namespace engine
