/*
 * Wires the retry button of the offline dialog to Orvo::UserCallbackAction, and builds a plain
 * version of that dialog in code.
 */
#include "telemetry/NetworkOfflinePrompt.h"

#include "telemetry/Orvo.h"

namespace OrvoSDK {

void NetworkOfflinePrompt::Awake() {
  if (engine::ui::Button* button = targetButton.Get()) subscriptions_.Add(button->onClick, [this] { OnRetryClicked(); });
}

void NetworkOfflinePrompt::OnRetryClicked() {
  // Hidden first, because the call below may show the offline dialog again at once if there is
  // still no connection.
  gameObject()->SetActive(false);
  Orvo::UserCallbackAction("RETRY_CONNECTION");
}

engine::GameObject* NetworkOfflinePrompt::Template(engine::Transform* parent) {
  auto* root = engine::GameObject::Create(kTemplateName, parent, false);
  auto* retry = engine::GameObject::Create("RetryButton", root->transform());
  auto* button = retry->AddComponent<engine::ui::Button>();
  // The button is assigned before SetActive, since Awake subscribes only if targetButton is set.
  root->AddComponentWith<NetworkOfflinePrompt>([&](NetworkOfflinePrompt& p) { p.targetButton = button; });
  root->SetActive(true);
  return root;
}

}  // namespace OrvoSDK
