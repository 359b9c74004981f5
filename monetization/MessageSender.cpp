/*
 * Shows each message in the holder at the cursor, moves the cursor on and starts a coroutine that
 * animates that holder. The holders' components are looked up once, on the first message, and then
 * reused. When messages come faster than they fade, a holder is taken while still busy, so its old
 * animation is stopped and its state reset first.
 */
#include "monetization/MessageSender.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

void MessageSender::BuildHolders() {
  _built = true;
  _messageHolders.clear();
  for (const auto& rect : messageHolders) {
    MessageHolder h;
    h.rect = rect;
    if (rect) {
      h.text = rect->GetComponentInChildren<engine::ui::Text>(true);
      h.alphaGroup = rect->GetComponent<engine::ui::AlphaGroup>();
    }
    _messageHolders.push_back(h);
  }
}

void MessageSender::SpawnMessage(const std::string& message) {
  if (!_built) BuildHolders();
  if (_messageHolders.empty()) {
    engine::Debug::LogWarning("MessageSender: no message holder for \"" + message + "\"", this);
    return;
  }
  if (cursor < 0 || cursor >= static_cast<int>(_messageHolders.size())) cursor = 0;
  MessageHolder& h = _messageHolders[static_cast<std::size_t>(cursor)];
  // Advanced before the holder is checked, so an incomplete holder loses one message and the next
  // goes elsewhere. Three holders are used in the order 0, 1, 2, 0.
  cursor = (cursor + 1) % static_cast<int>(_messageHolders.size());
  if (!h.rect || !h.alphaGroup) {
    engine::Debug::LogWarning("MessageSender: a message holder has no rectangle or alpha group", this);
    return;
  }
  // The animation runs on the holder's own alpha group, so this leaves the other holders' toasts
  // running. Two routines on one holder would fight over its scale and alpha.
  h.alphaGroup->StopAllCoroutines();
  h.rect->SetLocalScale(glm::vec3(0.0f));
  h.rect->SetAnchoredPosition({0.0f, 0.0f});
  h.alphaGroup->alpha = 1.0f;
  // A finished toast leaves its object inactive, so it has to be switched on again.
  h.rect->gameObject()->SetActive(true);
  if (h.text) h.text->text = message;
  h.alphaGroup->StartCoroutine(AdNotReadyAnimation(h.rect, h.alphaGroup));
}

engine::Routine MessageSender::AdNotReadyAnimation(engine::Ref<engine::ui::RectTransform> t,
                                                   engine::Ref<engine::ui::AlphaGroup> alphaGroup) {
  const glm::vec2 start{0.0f, 0.0f};
  // On a screen 1920 high the toast rises by 480.
  const glm::vec2 end{0.0f, static_cast<float>(engine::Screen::height) * 0.25f};
  t->SetAnchoredPosition(start);
  t->SetLocalScale(glm::vec3(0.0f));
  // A duration of 0 skips the loop, and with it the division.
  for (float elapsed = 0.0f; elapsed < scaleUpDuration; elapsed += engine::Time::deltaTime) {
    const float c = std::clamp(animationCurve.Evaluate(elapsed / scaleUpDuration), 0.0f, 1.0f);
    t->SetAnchoredPosition(start + (end - start) * c);
    t->SetLocalScale(glm::vec3(c));
    co_await engine::NextFrame();
  }
  // The loop stops before the full duration is evaluated, so the curve's end value is applied
  // separately.
  const float last = std::clamp(animationCurve.Evaluate(1.0f), 0.0f, 1.0f);
  t->SetAnchoredPosition(start + (end - start) * last);
  t->SetLocalScale(glm::vec3(last));
  co_await engine::WaitForSeconds(waitTime);
  alphaGroup->alpha = 1.0f;
  for (float elapsed = 0.0f; elapsed < alphaDuration; elapsed += engine::Time::deltaTime) {
    alphaGroup->alpha = 1.0f - std::clamp(elapsed / alphaDuration, 0.0f, 1.0f);
    co_await engine::NextFrame();
  }
  alphaGroup->alpha = 0.0f;
  t->gameObject()->SetActive(false);
}
