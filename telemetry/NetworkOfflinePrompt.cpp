#include "telemetry/NetworkOfflinePrompt.h"

#include "telemetry/Orvo.h"

namespace OrvoSDK {

void NetworkOfflinePrompt::OnRetryClicked() {
  gameObject()->SetActive(false);
  Orvo::UserCallbackAction("RETRY_CONNECTION");
}

engine::GameObject* NetworkOfflinePrompt::Template(engine::Transform* parent) {
  auto* go = engine::GameObject::Create("NetworkOfflinePrompt", parent, false);
  go->AddComponent<NetworkOfflinePrompt>();
  go->SetActive(true);
  return go;
}

}  // namespace OrvoSDK
