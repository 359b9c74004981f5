#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Main::Scripts::Sort {

// One button that turns vibration on and off and shows the stored state with one of two sprites.
class HapticButton : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Image> image;
  std::string off;
  std::string on;

  void Start() override;

 private:
  void Show(bool vibrationOn);
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort
