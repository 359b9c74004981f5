/*
 * Stores keys sorted by time and interpolates between neighbours with cubic Hermite segments.
 * Constructors, factories and JSON loading all pass through SetKeys, which sorts, and AddKey
 * inserts in place, so Evaluate can rely on the order for its binary search.
 */
#include "engine/render/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // The stable sort keeps keys with equal times in their given order, which makes a jump: from
  // that time on, the last of them starts the segment.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

// The outer tangents can be 0 because Evaluate holds the end values outside the keys. Equal times
// would divide by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve{Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)};
}

// From 0 to 1, a quarter of the time gives 0.15625 and half gives 0.5.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
  return AnimationCurve{Keyframe(t0, v0, 0.0f, 0.0f), Keyframe(t1, v1, 0.0f, 0.0f)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  if (t0 == t1) return AnimationCurve{Keyframe(t0, value)};
  return AnimationCurve{Keyframe(t0, value), Keyframe(t1, value)};
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // NaN fails both range checks below, and upper_bound would then return end().
  if (std::isnan(time)) return keys_.front().value;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key later than `time`; the segment is the one before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  const float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  // An infinite tangent would turn the sum below into infinity or NaN. The held value lasts until
  // b.time, where b's own value takes over.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. For
  // Linear(0, 0, 2, 4) at time 1: s = 0.5, dt = 2 and slope 2 give 0 + 0.5 + 2 - 0.5 = 2.
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// With keys at 0, 1 and 2, adding 1.5 returns 2 and moves the old last key to index 3, so indices
// kept by callers can shift.
int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

// An index out of range is ignored.
void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

void to_json(nlohmann::json& j, const Keyframe& k) {
  j = nlohmann::json{{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}};
}

// Missing fields take Keyframe's defaults, not the values k held before.
void from_json(const nlohmann::json& j, Keyframe& k) {
  Keyframe d;
  k.time = j.value("time", d.time);
  k.value = j.value("value", d.value);
  k.inTangent = j.value("inTangent", d.inTangent);
  k.outTangent = j.value("outTangent", d.outTangent);
}

void to_json(nlohmann::json& j, const AnimationCurve& c) { j = nlohmann::json{{"keys", c.keys()}}; }

// A missing "keys" entry empties the curve, and keys may be listed in any order.
void from_json(const nlohmann::json& j, AnimationCurve& c) {
  c.SetKeys(j.value("keys", std::vector<Keyframe>{}));
}

}  // namespace engine
