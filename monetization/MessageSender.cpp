/*
 * Shows toasts in a ring of reusable holders. SpawnMessage resets the next holder, starts its
 * animation coroutine and has Restack give each visible toast a height to climb to. The coroutine
 * writes `rise` while LateUpdate moves `lift`; Place adds the two, so neither motion overwrites
 * the other.
 */
#include "monetization/MessageSender.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

void MessageSender::BuildHolders() {
  // Set once and not cleared here, so later changes to the authored list are not picked up.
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
  const auto index = static_cast<std::size_t>(cursor);
  MessageHolder& h = _messageHolders[index];
  cursor = (cursor + 1) % static_cast<int>(_messageHolders.size());
  if (!h.rect || !h.alphaGroup) {
    engine::Debug::LogWarning("MessageSender: a message holder has no rectangle or alpha group", this);
    return;
  }
  // The ring may come round to a holder whose last toast is still running; two coroutines would
  // then fight over the same scale and alpha.
  h.alphaGroup->StopAllCoroutines();
  h.rect->SetLocalScale(glm::vec3(0.0f));
  h.rect->SetAnchoredPosition({0.0f, 0.0f});
  h.rise = {0.0f, 0.0f};
  h.lift = h.liftTarget = 0.0f;
  h.order = ++_spawned;
  h.alphaGroup->alpha = 1.0f;
  // Must come before Restack, which leaves out holders that are not active.
  h.rect->gameObject()->SetActive(true);
  if (h.text) h.text->text = message;
  h.alphaGroup->StartCoroutine(AdNotReadyAnimation(index, h.rect, h.alphaGroup));
  Restack();
}

bool MessageSender::Showing(const MessageHolder& h) const {
  return h.rect && h.alphaGroup && h.rect->gameObject()->activeInHierarchy();
}

void MessageSender::Restack() {
  _byAge.clear();
  for (std::size_t i = 0; i < _messageHolders.size(); ++i)
    if (Showing(_messageHolders[i])) _byAge.push_back(i);
  std::sort(_byAge.begin(), _byAge.end(),
            [this](std::size_t a, std::size_t b) { return _messageHolders[a].order > _messageHolders[b].order; });
  // Newest first: each stands above the room the newer ones take.
  float room = 0.0f;
  // Three toasts of height 100 get targets 0, 110 and 220, newest to oldest.
  for (std::size_t i : _byAge) {
    MessageHolder& h = _messageHolders[i];
    h.liftTarget = room;
    room += h.rect->rect().height * kStackSpacing;
  }
}

void MessageSender::Place(MessageHolder& h) { h.rect->SetAnchoredPosition(h.rise + glm::vec2(0.0f, h.lift)); }

void MessageSender::LateUpdate() {
  // Each covers the same share of its way per frame, so toasts moving together keep their order
  // and their spacing grows evenly.
  const float share = std::min(1.0f, kLiftRate * engine::Time::deltaTime);
  for (MessageHolder& h : _messageHolders) {
    if (!Showing(h) || h.lift == h.liftTarget) continue;
    h.lift += (h.liftTarget - h.lift) * share;
    // Covering a share of the rest never quite arrives, so the last half unit is snapped.
    if (std::abs(h.liftTarget - h.lift) < 0.5f) h.lift = h.liftTarget;
    Place(h);
  }
}

engine::Routine MessageSender::AdNotReadyAnimation(std::size_t holder, engine::Ref<engine::ui::RectTransform> t,
                                                   engine::Ref<engine::ui::AlphaGroup> alphaGroup) {
  MessageHolder& h = _messageHolders[holder];  // the list is built once and never grows
  const glm::vec2 start{0.0f, 0.0f};
  const glm::vec2 end{0.0f, static_cast<float>(engine::Screen::height) * 0.25f};
  h.rise = start;
  Place(h);
  t->SetLocalScale(glm::vec3(0.0f));
  // A duration of 0 skips the loop, and with it the division.
  for (float elapsed = 0.0f; elapsed < scaleUpDuration; elapsed += engine::Time::deltaTime) {
    const float c = std::clamp(animationCurve.Evaluate(elapsed / scaleUpDuration), 0.0f, 1.0f);
    h.rise = start + (end - start) * c;
    Place(h);
    t->SetLocalScale(glm::vec3(c));
    co_await engine::NextFrame();
  }
  // The loop stops short of the curve's end, so the final pose is set here.
  const float last = std::clamp(animationCurve.Evaluate(1.0f), 0.0f, 1.0f);
  h.rise = start + (end - start) * last;
  Place(h);
  t->SetLocalScale(glm::vec3(last));
  co_await engine::WaitForSeconds(waitTime);
  alphaGroup->alpha = 1.0f;
  for (float elapsed = 0.0f; elapsed < alphaDuration; elapsed += engine::Time::deltaTime) {
    alphaGroup->alpha = 1.0f - std::clamp(elapsed / alphaDuration, 0.0f, 1.0f);
    co_await engine::NextFrame();
  }
  alphaGroup->alpha = 0.0f;
  // Frees the place in the stack, but the others keep their targets until the next message
  // restacks them.
  t->gameObject()->SetActive(false);
}
