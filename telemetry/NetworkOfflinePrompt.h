#pragma once
// The "no connection" dialog: its retry button hides it and asks the SDK to check again.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace OrvoSDK {

class NetworkOfflinePrompt : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "NetworkOfflinePrompt";

  engine::Ref<engine::ui::Button> targetButton;

  void Awake() override;
  void OnRetryClicked();

  // The built-in template, used unless the content registers its own under kTemplateName.
  static engine::GameObject* Template(engine::Transform* parent);

 private:
  engine::Subscriptions subscriptions_;
};

}  // namespace OrvoSDK
