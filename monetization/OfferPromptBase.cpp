/*
 * Opens and closes an offer panel with tweens and reports the player's choice through two stored
 * callbacks. OnAwake wires the buttons and records the panel's resting place, while the callback
 * and close-up setters return the prompt so that calls can be chained. Accept and Refuse start the
 * closing and call back at once, without waiting for the panel to finish shrinking.
 */
#include "monetization/OfferPromptBase.h"

#include <glm/geometric.hpp>

#include "common/Helper.h"
#include "engine/tween/TweenShortcuts.h"
#include "shell/PlayerPrefKeys.h"

void OfferPromptBase::OnAwake() {
  if (acceptButton) _buttons.Add(acceptButton->onClick, [this] { Accept(); });
  if (refuseButton) _buttons.Add(refuseButton->onClick, [this] { Refuse(); });
  if (promptPanel) startPosition = promptPanel->transform()->position();
  // Until SetCloseUpPoint is called, the panel closes towards its own resting place.
  closeUpPosition = startPosition;
}

void OfferPromptBase::OpenPanel() {
  StartCoroutine(Helper::InvokeAction([this] { SetCloseButtonsActive(true); }, 2.0f));
  if (promptPanel) {
    promptPanel->transform()->SetLocalScale(glm::vec3(0.0f));
    promptPanel->SetActive(true);
    engine::ScaleTo(promptPanel->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutQuart);
  }
  if (overlay) overlay->SetActive(true);
}

void OfferPromptBase::ClosePanel() {
  if (!promptPanel) {
    if (overlay) overlay->SetActive(false);
    return;
  }
  engine::Transform* panel = promptPanel->transform();
  const glm::vec3 d = panel->position() - closeUpPosition;
  // Compares squared lengths: a distance below 1e-5 counts as already there and gets no move
  // tween.
  if (glm::dot(d, d) >= 1e-10f) engine::MoveTo(panel, closeUpPosition, 0.3f);
  // The completion runs after this method has returned, so it captures copies instead of this and
  // checks both references again.
  engine::Ref<engine::GameObject> panelRef = promptPanel;
  engine::Ref<engine::GameObject> overlayRef = overlay;
  const glm::vec3 back = startPosition;
  engine::ScaleTo(panel, 0.0f, 0.3f).SetEase(engine::Ease::OutQuart).OnComplete([panelRef, overlayRef, back] {
    if (overlayRef) overlayRef->SetActive(false);
    if (panelRef) {
      panelRef->SetActive(false);
      // Moved back only once hidden, so the jump is not seen and the next opening starts from the
      // resting place.
      panelRef->transform()->SetPosition(back);
    }
  });
}

void OfferPromptBase::Accept() {
  SetCloseButtonsActive(false);
  ClosePanel();
  // Calling an empty std::function throws, so a prompt without a callback just closes.
  if (_onAcceptOffer) _onAcceptOffer();
}

void OfferPromptBase::Refuse() {
  ClosePanel();
  if (_onRefuseOffer) _onRefuseOffer();
}

OfferPromptBase& OfferPromptBase::OnAccept(std::function<void()> onAcceptOffer) {
  _onAcceptOffer = std::move(onAcceptOffer);
  return *this;
}

OfferPromptBase& OfferPromptBase::OnRefuse(std::function<void()> onRefuseOffer) {
  _onRefuseOffer = std::move(onRefuseOffer);
  return *this;
}

OfferPromptBase& OfferPromptBase::SetCloseUpPoint(const glm::vec3& pos) {
  closeUpPosition = pos;
  return *this;
}

void OfferPromptBase::SetCloseButtonsActive(bool value) {
  if (refuseButton) refuseButton->gameObject()->SetActive(value);
}

int RewardedOfferBasePrompt::GetPromptShowCount() const { return PlayerPrefKeys::GetPromptShownCount(rewardedID); }

void RewardedOfferBasePrompt::OpenPanel() {
  // The analytics facade's prompt hooks send nothing in this build.
  OfferPromptBase::OpenPanel();
}

void RewardedOfferBasePrompt::Refuse() { OfferPromptBase::Refuse(); }
