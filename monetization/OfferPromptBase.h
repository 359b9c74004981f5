#pragma once
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

// An offer panel that pops in over an overlay and shrinks away (towards a close-up point, when one
// is set) once accepted or refused. The refuse button shows only 2 s after opening.
class OfferPromptBase : public engine::Component {
 public:
  engine::Ref<engine::GameObject> promptPanel;  // authored
  engine::Ref<engine::GameObject> overlay;      // authored
  engine::Ref<engine::ui::Button> acceptButton;  // authored, optional
  engine::Ref<engine::ui::Button> refuseButton;  // authored, optional

  void Awake() override { OnAwake(); }
  virtual void OnAwake();
  virtual void OpenPanel();
  virtual void ClosePanel();
  virtual void Accept();
  virtual void Refuse();
  virtual OfferPromptBase& OnAccept(std::function<void()> onAcceptOffer);
  virtual OfferPromptBase& OnRefuse(std::function<void()> onRefuseOffer);
  virtual OfferPromptBase& SetCloseUpPoint(const glm::vec3& pos);
  void SetCloseButtonsActive(bool value);

  const glm::vec3& CloseUpPosition() const { return closeUpPosition; }
  const glm::vec3& StartPosition() const { return startPosition; }

 protected:
  std::function<void()> _onAcceptOffer;
  std::function<void()> _onRefuseOffer;
  glm::vec3 closeUpPosition{0.0f};
  glm::vec3 startPosition{0.0f};

 private:
  engine::Subscriptions _buttons;
};

// An offer paid with a rewarded video; the analytics hooks hear when it is offered and declined.
class RewardedOfferBasePrompt : public OfferPromptBase {
 public:
  std::string rewardedID;  // authored
  bool isTriggeredRW = false;

  const std::string& RewardedID() const { return rewardedID; }
  // How many times this prompt has been shown, as the prefs store counts it.
  int GetPromptShowCount() const;

  void OpenPanel() override;
  void Refuse() override;
};
