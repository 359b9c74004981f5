#pragma once
// The level-select screen: one button per level (two rounds of the game scenes, or the authored
// count), marked won, current or locked by the reached level; a locked one, tapped, says why.
// In a game scene it is a layer over the running level: BACK (or Esc) only closes it, and the board
// takes no pointer while it is open. On its own (a scene) BACK loads the level being played.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"

namespace Quarn::Loft::UI::LevelScene {

enum class LevelUIStage : int32_t { Success = 0, CurrentLevel = 1, Locked = 2 };

class LevelUIController;

// One level button. Its parts are found by name: "StatusHolder" with the children "SuccessPanel",
// "CurrentLevelPanel" and "LockedPanel", the label "LevelText" (else the first label) and the
// first button. An event trigger on the locked panel, when there is one, reports taps on a locked
// level to the controller. A label "LockedLevelText" in the locked panel, when there is one, shows
// the number of a locked level in the panel's own place and colour, instead of the tile's label.
class LevelUI : public engine::Component {
 public:
  static constexpr const char* LockedLevelTextName = "LockedLevelText";

  void Awake() override;
  void Setup(int32_t levelID, LevelUIController* controller, LevelUIStage stage);

  int32_t LevelID() const { return levelID; }
  engine::ui::Button* GetButton() const { return button.Get(); }
  engine::ui::Text* LevelText() const { return levelText.Get(); }
  engine::ui::Text* LockedLevelText() const { return lockedLevelText.Get(); }
  engine::GameObject* SuccessPanel() const { return successPanel.Get(); }
  engine::GameObject* CurrentLevelPanel() const { return currentLevelPanel.Get(); }
  engine::GameObject* LockedPanel() const { return lockedPanel.Get(); }

 private:
  int32_t levelID = 0;
  engine::Ref<LevelUIController> controller;
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ui::Text> lockedLevelText;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::GameObject> successPanel;
  engine::Ref<engine::GameObject> currentLevelPanel;
  engine::Ref<engine::GameObject> lockedPanel;
  engine::Ref<engine::ui::EventTrigger> lockedTrigger;
  engine::Subscriptions _subscriptions;
};

class LevelUIController : public engine::Component {
 public:
  // Authored: the button template (a registered template with a LevelUI on its root), where the
  // copies go (this object when unset), and whether every level is open.
  engine::PrefabComponent<LevelUI> template_;
  engine::Ref<engine::Transform> content;
  bool UnlockAll = false;
  int32_t levelCount = 0;                 // 0: two rounds of the game scenes
  engine::Ref<engine::ui::Text> reasonText;  // optional: why a tapped locked level is shut
  bool overLevel = false;  // a layer over the running level (on this object, hidden until opened)

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnLevelUIClicked(int32_t buttonId);
  void OnLockedLevelUITapped(int32_t buttonId);
  // "LEVEL 6 OPENS WHEN YOU WIN LEVEL 5"
  static std::string LockedReason(int32_t levelID);
  bool IsLoadingScene() const { return isLoadingScene; }

  // The layer: shown with its tiles marked as the progress stands now, and closed again with the
  // level under it untouched.
  void Open();
  void Close();
  bool IsOpen() const;
  // BACK: closes the layer, or loads the level being played when the select is a scene of its own.
  void Back();

 private:
  void MarkTiles();
  bool isLoadingScene = false;
  std::vector<engine::Ref<LevelUI>> _tiles;
};

}  // namespace Quarn::Loft::UI::LevelScene
