#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/AssetFaults.h"
#include "shell/SceneLoadSettingsSO.h"

namespace Quarn::Loft {

// The build's settings asset ("GameSettings"). Its scene settings are named by their own asset:
// {"SelectedSceneLoadSettings": "SceneLoadSettings"}; an inline object is accepted too.
class GameSettingsSO {
 public:
  std::optional<SceneLoadSettingsSO> SelectedSceneLoadSettings;
  // The asset the scene settings came from ("" when inline or unset).
  std::string selectedSceneLoadSettingsAsset;
  bool IsUsingLevelScene = false;
  bool isDebugBuild = false;

  bool IsDebugBuild() const { return isDebugBuild; }
};

void to_json(nlohmann::json& j, const GameSettingsSO& s);
void from_json(const nlohmann::json& j, GameSettingsSO& s);

// Every access reads the asset anew, so an edited asset shows at once.
class GameSettings {
 public:
  static constexpr const char* SETTINGSFILEPATH = "GameSettings";

  static std::optional<GameSettingsSO> GameSettingsSo();
  // None when the asset is missing.
  static std::optional<SceneLoadSettingsSO> SelectedSceneLoadSettings();
  static bool IsUsingLevelScene();
  // What keeps the game from having its scenes: the broken asset ("GameSettings.json" or the scene
  // settings it names) and the problem; none when the settings load and list a game scene.
  static std::optional<engine::AssetFault> SceneSettingsFault();
  // The file the scene settings are read from ("SceneLoadSettings.json", or "GameSettings.json" when
  // they are inline); "" without settings.
  static std::string SceneSettingsFile();
  // The setters write the asset back; without an asset they log an error and change nothing.
  static bool SetSelectedSceneLoadSettings(const SceneLoadSettingsSO& value);
  static bool SetIsUsingLevelScene(bool value);

 private:
  static bool Write(const GameSettingsSO& settings);
};

}  // namespace Quarn::Loft
