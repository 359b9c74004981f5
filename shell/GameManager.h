#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "shell/SceneLoadSettingsSO.h"

namespace Quarn::Loft::SceneManagement {

// Decides which scene a level plays in and loads it, with or without the loading scene in between.
// Kept alive across scene loads.
class GameManager : public Singleton<GameManager> {
 public:
  void LoadCurrentLevelScene(bool showLoadingScene);
  void LoadLevelSceneByLevelNo(int levelNo, bool showLoadingScene);
  void LoadLevelSelectScene(bool showLoadingScene);

  // The scene settings in use (read from the "GameSettings" asset when the manager wakes).
  const std::optional<SceneLoadSettingsSO>& SceneLoadSettings() const { return sceneLoadSettingsSo; }
  // Settings given in code come from no asset: a scene they name wrongly is not a broken asset.
  void SetSceneLoadSettings(SceneLoadSettingsSO settings) {
    sceneLoadSettingsSo = std::move(settings);
    _sceneSettingsFile.clear();
  }
  // The scene name a level plays in; empty (with an error logged) when the lists cannot serve it.
  static std::string SceneNameForLevel(const SceneLoadSettingsSO& settings, int level);
  // The load in progress, if any.
  const std::shared_ptr<engine::AsyncOperation>& AsyncOperation_() const { return _asyncOperation; }
  // A level scene load asked for and not yet finished (from the call, before its operation exists).
  bool IsLoadingScene() const { return _loadsRunning > 0; }

  // The running manager, made (and kept across loads) when the scene has none.
  static GameManager* GetOrCreate();

  static inline engine::Event<> OnGameSceneLoaded;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadScene(std::string sceneName, bool showLoadingScene);
  // A scene the settings asset names that the game does not have is a broken asset.
  void CheckSceneExists(const std::string& sceneName, const std::string& what);

  std::optional<SceneLoadSettingsSO> sceneLoadSettingsSo;
  std::string _sceneSettingsFile;  // the asset the settings were read from
  std::shared_ptr<engine::AsyncOperation> _asyncOperation;
  int _loadsRunning = 0;
  engine::EventToken _sceneLoadedToken = 0;
  bool _subscribed = false;
};

}  // namespace Quarn::Loft::SceneManagement
