/*
 * Listens to the button on its own object while enabled, and has the game manager load the current
 * level's scene on a click.
 */
#include "shell/RestartScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "shell/GameManager.h"

namespace Quarn::Loft::UI::InGame {

void RestartScene::OnEnable() {
  auto* button = GetComponent<engine::ui::Button>();
  if (!button) {
    engine::Debug::LogError("RestartScene: no button on " + gameObject()->name, this);
    return;
  }
  _subscriptions.Add(button->onClick,
                     [] { SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false); });
}

// Without this, disabling and enabling again would leave two handlers on the button.
void RestartScene::OnDisable() { _subscriptions.Clear(); }

}  // namespace Quarn::Loft::UI::InGame
