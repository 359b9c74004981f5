#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"

// Tells the player, once per run, when the prefs store could not keep their progress as it was (a
// damaged save set aside, or a save that cannot be written). It sits on a banner that survives the
// splash's hand-over, shows the store's notice for `showSeconds` of real time, then removes itself;
// with nothing to tell it removes itself at once.
class SaveNotice : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::Text> noticeText;
  float showSeconds = 6.0f;

  void Start() override;

 private:
  engine::Routine HideLater();
};
