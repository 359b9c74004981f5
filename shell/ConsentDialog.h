#pragma once
// The consent dialog of the desktop build: the native side's consent pop-up shown as an in-game
// panel (header, content, the terms and privacy links, the confirm button). Each press hides it and
// answers the SDK as the native pop-up would ("tos", "pp" or "ok"); the SDK opens a link and shows
// the dialog again until the player confirms.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Quarn::Loft::UI {

class ConsentDialog : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::Text> headerText;
  engine::Ref<engine::ui::Text> contentText;
  engine::Ref<engine::ui::Button> tosButton;
  engine::Ref<engine::ui::Button> ppButton;
  engine::Ref<engine::ui::Button> okButton;

  // (title, message, tos, pp, ok) as the SDK sends them.
  void Show(const std::array<std::string, 5>& texts);
  void Answer(const std::string& answer);
  bool IsShown() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  static void SetLabel(engine::ui::Button* button, const std::string& text);
  engine::Subscriptions subscriptions_;
};

}  // namespace Quarn::Loft::UI
