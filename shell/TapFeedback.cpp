/*
 * Plays a growing ring at each press made while no level is playing. The controller creates and
 * styles a fixed set of rings when it wakes, then hands them out in turn from a queue. A ring runs
 * a coroutine that maps elapsed time through a curve to its material's progress, and switches its
 * own object off at the end.
 */
#include "shell/TapFeedback.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "shell/LevelManager.h"

namespace Quarn::Loft::UI::TapFeedback {

namespace {
std::int32_t ProgressId() {
  static const std::int32_t id = engine::Shader::PropertyToID("_R");
  return id;
}
}  // namespace

// Awake may come after InitParticle; resetting from the stored colour keeps what that call set.
void TapFeedback::Awake() { ResetRing(); }

// A ring made inactive is set up by its controller before it first wakes.
void TapFeedback::EnsureParts() {
  // The material doubles as the sign that set-up is done, so a second call does not copy it again.
  if (_material) return;
  _rectTransform = dynamic_cast<engine::ui::RectTransform*>(transform());
  auto* image = GetComponent<engine::ui::Graphic>();
  // Each ring animates its own copy, so rings never share a progress value.
  _material = image && image->material ? std::make_shared<engine::Material>(*image->material)
                                       : engine::Material::Create("TapRing", DefaultColor);
  if (image) image->material = _material;
}

void TapFeedback::ResetRing() {
  EnsureParts();
  _material->SetFloat(ProgressId(), 0.0f);
  _material->SetColor("_Color", _color);
}

void TapFeedback::InitParticle(const engine::Color& color, const engine::AnimationCurve& curve, float animationTime,
                               float length) {
  _color = color;
  _timeCurve = curve;
  InitParticle(animationTime, length);
}

void TapFeedback::InitParticle(float animationTime, float length) {
  _animationTime = animationTime;
  _length = length;
  EnsureParts();
  if (_rectTransform) _rectTransform->SetSizeDelta({length, length});
  ResetRing();
}

float TapFeedback::Progress() const { return _material ? _material->GetFloat(ProgressId()) : 0.0f; }

void TapFeedback::Play(const glm::vec2& position) {
  transform()->SetPosition({position.x, position.y, 0.0f});
  // A finished ring is inactive, so it is switched on before its coroutine starts.
  gameObject()->SetActive(true);
  // A ring taken again while still growing starts over.
  if (_routine.IsRunning()) StopCoroutine(_routine);
  _currentTime = 0.0f;
  _routine = StartCoroutine(Animate());
}

engine::Routine TapFeedback::Animate() {
  // An animation time of 0 skips the loop, which also avoids dividing by it; the ring is then
  // hidden at once.
  while (_currentTime < _animationTime) {
    _currentTime += engine::Time::deltaTime;
    // The last sample can pass the curve's end: at 0.39 s of 0.4 s, a 0.02 s frame evaluates the
    // curve at 1.025.
    _material->SetFloat(ProgressId(), _timeCurve.Evaluate(_currentTime / _animationTime));
    co_await engine::NextFrame();
  }
  _currentTime = 0.0f;
  _material->SetFloat(ProgressId(), 0.0f);
  gameObject()->SetActive(false);
}

void TapFeedbackController::Awake() {
  if (!ringTemplate) {
    engine::Debug::LogError("TapFeedbackController: no ring template", this);
    return;
  }
  for (int i = 0; i < RingCount; ++i) {
    TapFeedback* ring = ringTemplate.Instantiate(transform());
    // A failed copy ends the set-up, and the controller works with the rings made so far.
    if (!ring) return;
    ring->InitParticle(particleColor.ToColor(), timeCurve, animationTime, size);
    ring->gameObject()->SetActive(false);
    // Both containers refer to the same rings: the queue gives the order of reuse, the list serves
    // restyling.
    particleQueue.push_back(ring);
    particleList.push_back(ring);
  }
}

void TapFeedbackController::Update() {
  if (engine::Input::GetMouseButtonDown(0) && !SceneManagement::LevelManager::IsLevelPlaying) {
    const auto p = engine::Input::mousePosition();
    PlayParticle({p.x, p.y});
  }
}

void TapFeedbackController::PlayParticle(const glm::vec2& position) {
  // Rings lost with their objects leave the ring; the rest keep turning.
  while (!particleQueue.empty() && !particleQueue.front()) particleQueue.pop_front();
  if (particleQueue.empty()) return;
  engine::Ref<TapFeedback> ring = particleQueue.front();
  particleQueue.pop_front();
  ring->Play(position);
  // Going to the back makes the ring played longest ago the next one out: with ten rings, the
  // eleventh tap takes the first ring again.
  particleQueue.push_back(ring);
}

// Applies the controller's current look to the existing rings. InitParticle sets progress to 0 but
// leaves the coroutine and its elapsed time alone, so a ring in mid-growth carries on from where
// it was at its next step.
void TapFeedbackController::UpdateParticles() {
  for (auto& ring : particleList)
    if (ring) ring->InitParticle(particleColor.ToColor(), timeCurve, animationTime, size);
}

}  // namespace Quarn::Loft::UI::TapFeedback
