#pragma once
// The "no connection" dialog: its retry button hides it and asks the SDK to check again.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace OrvoSDK {

class NetworkOfflinePrompt : public engine::Component {
 public:
  // What the retry button (targetButton) runs when clicked.
  void OnRetryClicked();

  // The object template "NetworkOfflinePrompt": builds the dialog under `parent`.
  static engine::GameObject* Template(engine::Transform* parent);
};

}  // namespace OrvoSDK
