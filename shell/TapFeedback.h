#pragma once
// Rings under the finger on the result and menu screens (not during play).
#include <deque>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationCurve.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"

namespace Quarn::Loft::UI::TapFeedback {

// One ring: a UI graphic (a raw image, or an image of a ring sprite) whose own material copy draws the ring's progress ("_R") in "_Color".
class TapFeedback : public engine::Component {
 public:
  static constexpr engine::Color DefaultColor{0.94f, 0.58f, 0.34f, 1.0f};

  void Awake() override;
  void InitParticle(const engine::Color& color, const engine::AnimationCurve& curve, float animationTime, float length);
  void InitParticle(float animationTime, float length);
  void Play(const glm::vec2& position);

  const engine::MaterialPtr& RingMaterial() const { return _material; }
  float Progress() const;
  bool IsPlaying() const { return _routine.IsRunning(); }

 private:
  void ResetRing();
  void EnsureParts();
  engine::Routine Animate();

  engine::Ref<engine::ui::RectTransform> _rectTransform;
  engine::MaterialPtr _material;
  float _animationTime = 0.4f;
  float _currentTime = 0.0f;
  float _length = 300.0f;
  engine::Color _color = DefaultColor;
  engine::AnimationCurve _timeCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  engine::Coroutine _routine;
};

class TapFeedbackController : public engine::Component {
 public:
  static constexpr int RingCount = 10;

  // Authored.
  float animationTime = 1.0f;
  float size = 300.0f;
  engine::AnimationCurve timeCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  engine::PrefabComponent<TapFeedback> ringTemplate;
  engine::Color32 particleColor{240, 148, 87, 255};

  void Awake() override;
  void Update() override;
  void PlayParticle(const glm::vec2& position);
  void UpdateParticles();

  const std::vector<engine::Ref<TapFeedback>>& Rings() const { return particleList; }

 private:
  std::deque<engine::Ref<TapFeedback>> particleQueue;
  std::vector<engine::Ref<TapFeedback>> particleList;
};

}  // namespace Quarn::Loft::UI::TapFeedback
