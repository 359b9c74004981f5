#pragma once
// Holds the game still while the window is in the background: game time stops (time scale 0) and
// the paused screen shows and the board takes no pointer; when the focus comes back the clock runs
// again at the scale it had.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Quarn::Loft::UI::InGame {

class FocusPause : public engine::Component {
 public:
  engine::Ref<engine::GameObject> pausedScreen;  // authored; shown while paused

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool hasFocus) override;

  bool IsPaused() const { return _paused; }

 private:
  void Pause();
  void Resume();

  bool _paused = false;
  float _timeScale = 1.0f;
};

}  // namespace Quarn::Loft::UI::InGame
