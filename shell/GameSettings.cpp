/*
 * Reads and writes the build's settings asset as JSON and works out which scene settings it points
 * to. Nothing is cached, so each setter loads the asset, changes its part and stores the whole
 * object through Write. When the scene settings are named rather than inline, from_json loads the
 * named asset as well, and a load of the settings therefore reads two assets.
 */
#include "shell/GameSettings.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"

namespace Quarn::Loft {

// The asset name wins over the loaded settings, so a rewrite keeps the reference instead of
// copying the named asset's contents in. The object is built afresh: a field not listed here is
// lost at the next write.
void to_json(nlohmann::json& j, const GameSettingsSO& s) {
  j = nlohmann::json::object();
  if (!s.selectedSceneLoadSettingsAsset.empty()) j["SelectedSceneLoadSettings"] = s.selectedSceneLoadSettingsAsset;
  else if (s.SelectedSceneLoadSettings) j["SelectedSceneLoadSettings"] = *s.SelectedSceneLoadSettings;
  j["IsUsingLevelScene"] = s.IsUsingLevelScene;
  j["isDebugBuild"] = s.isDebugBuild;
}

void from_json(const nlohmann::json& j, GameSettingsSO& s) {
  s.IsUsingLevelScene = j.value("IsUsingLevelScene", false);
  s.isDebugBuild = j.value("isDebugBuild", false);
  // Cleared first, so that an absent or null key leaves no settings from an earlier read in the
  // object.
  s.SelectedSceneLoadSettings.reset();
  s.selectedSceneLoadSettingsAsset.clear();
  auto it = j.find("SelectedSceneLoadSettings");
  if (it == j.end() || it->is_null()) return;
  if (it->is_string()) {
    s.selectedSceneLoadSettingsAsset = it->get<std::string>();
    // A missing or broken asset is logged by Resources and leaves the settings unset.
    s.SelectedSceneLoadSettings = engine::Resources::Load<SceneLoadSettingsSO>(s.selectedSceneLoadSettingsAsset);
  } else {
    s.SelectedSceneLoadSettings = it->get<SceneLoadSettingsSO>();
  }
}

std::optional<GameSettingsSO> GameSettings::GameSettingsSo() { return engine::Resources::Load<GameSettingsSO>(SETTINGSFILEPATH); }

std::optional<SceneLoadSettingsSO> GameSettings::SelectedSceneLoadSettings() {
  auto so = GameSettingsSo();
  if (!so) return std::nullopt;
  return so->SelectedSceneLoadSettings;
}

// Checks from the outside in and returns the first fault: the settings asset, the scene settings
// it names, then the lists. An empty tutorial list is accepted, an empty game scene list is not.
std::optional<engine::AssetFault> GameSettings::SceneSettingsFault() {
  const std::string settingsFile = engine::AssetFaults::FileOf(SETTINGSFILEPATH);
  std::string problem;
  auto so = engine::Resources::Load<GameSettingsSO>(SETTINGSFILEPATH, &problem);
  if (!so) return engine::AssetFault{settingsFile, problem};
  std::string file = settingsFile;
  if (!so->SelectedSceneLoadSettings) {
    if (so->selectedSceneLoadSettingsAsset.empty())
      return engine::AssetFault{settingsFile, "it names no scene settings (\"SelectedSceneLoadSettings\")"};
    file = engine::AssetFaults::FileOf(so->selectedSceneLoadSettingsAsset);
    // from_json does not keep the reason the named asset failed to load, so it is loaded again
    // just for the problem text.
    engine::Resources::Load<SceneLoadSettingsSO>(so->selectedSceneLoadSettingsAsset, &problem);
    return engine::AssetFault{file, problem};
  }
  if (!so->selectedSceneLoadSettingsAsset.empty()) file = engine::AssetFaults::FileOf(so->selectedSceneLoadSettingsAsset);
  const SceneLoadSettingsSO& s = *so->SelectedSceneLoadSettings;
  if (s.gameSceneList.empty()) return engine::AssetFault{file, "its game scene list (\"gameSceneList\") is empty"};
  for (const auto* list : {&s.tutorialScenes, &s.gameSceneList})
    for (const SceneReference& ref : *list)
      if (ref.Name().empty()) return engine::AssetFault{file, "a level scene has no scene path (\"scenePath\")"};
  return std::nullopt;
}

std::string GameSettings::SceneSettingsFile() {
  auto so = GameSettingsSo();
  if (!so || !so->SelectedSceneLoadSettings) return {};
  return engine::AssetFaults::FileOf(so->selectedSceneLoadSettingsAsset.empty() ? std::string(SETTINGSFILEPATH)
                                                                                 : so->selectedSceneLoadSettingsAsset);
}

bool GameSettings::IsUsingLevelScene() {
  auto so = GameSettingsSo();
  return so ? so->IsUsingLevelScene : false;
}

bool GameSettings::SetSelectedSceneLoadSettings(const SceneLoadSettingsSO& value) {
  auto so = GameSettingsSo();
  if (!so) {
    engine::Debug::LogError("GameSettings: no \"GameSettings\" asset to store the scene settings in");
    return false;
  }
  so->SelectedSceneLoadSettings = value;
  // With the name left in place to_json would write it and drop the new value; once cleared, the
  // value is stored inline.
  so->selectedSceneLoadSettingsAsset.clear();
  return Write(*so);
}

bool GameSettings::SetIsUsingLevelScene(bool value) {
  auto so = GameSettingsSo();
  if (!so) {
    engine::Debug::LogError("GameSettings: no \"GameSettings\" asset to store IsUsingLevelScene in");
    return false;
  }
  // A scene settings name survives this round trip even when its asset failed to load, because
  // to_json writes the name.
  so->IsUsingLevelScene = value;
  return Write(*so);
}

bool GameSettings::Write(const GameSettingsSO& settings) {
  const std::string path = engine::Application::assetsPath() + "/" + SETTINGSFILEPATH + ".json";
  nlohmann::json j = settings;
  if (engine::Files::WriteTextAtomic(path, j.dump(2) + "\n")) return true;
  engine::Debug::LogError("GameSettings: could not write " + std::string(SETTINGSFILEPATH) + ".json");
  return false;
}

}  // namespace Quarn::Loft
