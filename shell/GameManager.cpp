/*
 * Turns the stored level number into a scene name and loads that scene in a coroutine. Awake reads
 * the scene settings, so it must run before the load calls unless settings are given in code;
 * without settings those calls log an error and return. Otherwise they check the name against the
 * game's scenes and start LoadScene, which sees the asynchronous load through to its activation.
 */
#include "shell/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "shell/GameSettings.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"

namespace Quarn::Loft::SceneManagement {

void GameManager::Awake() {
  EnsureShellResetHook();
  sceneLoadSettingsSo = GameSettings::SelectedSceneLoadSettings();
  if (!sceneLoadSettingsSo) engine::Debug::LogError("GameManager: no scene settings in the \"GameSettings\" asset");
  // Without its scenes the game cannot leave the splash: that is a broken asset, not a quiet stop.
  if (auto fault = GameSettings::SceneSettingsFault()) engine::AssetFaults::Report(fault->asset, fault->problem);
  if (sceneLoadSettingsSo) _sceneSettingsFile = GameSettings::SceneSettingsFile();
  engine::DontDestroyOnLoad(gameObject());
  engine::Application::targetFrameRate = 60;
  engine::Screen::sleepTimeout = engine::Screen::NeverSleep;
  // Matches a scene with GameScene anywhere in its name, such as "GameScene2". The token is kept
  // so that OnDestroy can remove the handler.
  _sceneLoadedToken = engine::SceneManager::sceneLoaded.Add([](engine::Scene* scene, engine::LoadSceneMode) {
    if (scene && scene->name().find("GameScene") != std::string::npos) OnGameSceneLoaded.Raise();
  });
  _subscribed = true;
}

void GameManager::OnDestroy() {
  if (_subscribed) engine::SceneManager::sceneLoaded.Remove(_sceneLoadedToken);
  _subscribed = false;
}

GameManager* GameManager::GetOrCreate() {
  if (auto* existing = Instance()) return existing;
  auto* go = engine::GameObject::Create("GameManager");
  return go->AddComponent<GameManager>();
}

// Tutorials are played once in order, then the game scenes repeat. With 3 tutorials and 5 game
// scenes, level 3 is the last tutorial; level 8 gives p = 5, r = 0 and index 4, the last game
// scene; level 9 gives p = 6, r = 1 and index 0, the first again.
std::string GameManager::SceneNameForLevel(const SceneLoadSettingsSO& settings, int level) {
  if (level < 1) {
    // A stored counter below 1 would index before the lists (or divide by an empty tutorial list).
    engine::Debug::LogWarning("GameManager: level " + std::to_string(level) + " is below 1; level 1 is played");
    level = 1;
  }
  const int tutorialCount = static_cast<int>(settings.tutorialScenes.size());
  const bool pastTutorials = level > tutorialCount;
  const auto& list = pastTutorials ? settings.gameSceneList : settings.tutorialScenes;
  const int n = static_cast<int>(list.size());
  const int p = pastTutorials ? level - tutorialCount : level;
  // Only the game scene list can be empty here: with no tutorials, level 1 and up already count as
  // past them.
  if (n == 0) {
    engine::Debug::LogError("GameManager: the game scene list is empty; level " + std::to_string(level) +
                            " has no scene");
    return {};
  }
  const int r = p % n;
  const int index = r == 0 ? n - 1 : r - 1;
  return list[static_cast<std::size_t>(index)].Name();
}

void GameManager::LoadCurrentLevelScene(bool showLoadingScene) {
  // Nothing of the scene being left may keep animating into the next one.
  engine::Tweens::CompleteAll();
  engine::Tweens::Clear();
  if (!sceneLoadSettingsSo) {
    engine::Debug::LogError("GameManager: no scene settings; the level scene cannot be chosen");
    return;
  }
  const std::string name = SceneNameForLevel(*sceneLoadSettingsSo, PlayerPrefKeys::CurrentLevel());
  if (name.empty()) return;
  CheckSceneExists(name, "level " + std::to_string(PlayerPrefKeys::CurrentLevel()) + "'s scene");
  StartCoroutine(LoadScene(name, showLoadingScene));
}

void GameManager::LoadLevelSceneByLevelNo(int levelNo, bool showLoadingScene) {
  // Overwrites the stored current level, which LoadCurrentLevelScene then reads back.
  PlayerPrefKeys::SetCurrentLevel(levelNo);
  LoadCurrentLevelScene(showLoadingScene);
}

void GameManager::LoadLevelSelectScene(bool showLoadingScene) {
  if (!sceneLoadSettingsSo) {
    engine::Debug::LogError("GameManager: no scene settings; the level-select scene is unknown");
    return;
  }
  CheckSceneExists(sceneLoadSettingsSo->levelSelectScene.Name(), "the level-select scene");
  StartCoroutine(LoadScene(sceneLoadSettingsSo->levelSelectScene.Name(), showLoadingScene));
}

void GameManager::CheckSceneExists(const std::string& sceneName, const std::string& what) {
  // An empty file name means there is no settings asset to blame. The check only reports and
  // returns nothing, so the callers go on to start the load.
  if (_sceneSettingsFile.empty() || engine::SceneManager::HasScene(sceneName)) return;
  engine::AssetFaults::Report(_sceneSettingsFile, what + " \"" + sceneName + "\" is not one of the game's scenes");
}

engine::Routine GameManager::LoadScene(std::string sceneName, bool showLoadingScene) {
  // Counted for the routine's whole life, ended or stopped.
  struct Running {
    int& n;
    explicit Running(int& count) : n(count) { ++n; }
    ~Running() { --n; }
  } running(_loadsRunning);
  co_await engine::NextFrame();
  std::string loadingName;
  if (showLoadingScene && sceneLoadSettingsSo) {
    loadingName = sceneLoadSettingsSo->loadingScene.Name();
    // A cleared name records that there is no loading scene to unload later.
    if (!engine::SceneManager::LoadSceneAsync(loadingName)) loadingName.clear();
    // Additive, so that the level joins the loading scene instead of replacing it.
    _asyncOperation = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
  } else {
    _asyncOperation = engine::SceneManager::LoadSceneAsync(sceneName);
  }
  // An unknown scene was logged by the scene manager; the current scene stays.
  if (!_asyncOperation) co_return;
  // Activation is held back until progress reaches 0.9; the step that lets the new scene in also
  // unloads the loading scene.
  _asyncOperation->allowSceneActivation = false;
  // A later load may replace _asyncOperation while this one waits, so the routine follows its own
  // copy and clears the member only if it is still the same operation.
  auto op = _asyncOperation;
  while (!op->isDone) {
    if (op->progress >= 0.9f && !op->allowSceneActivation) {
      op->allowSceneActivation = true;
      if (!loadingName.empty()) engine::SceneManager::UnloadSceneAsync(loadingName);
    }
    co_await engine::NextFrame();
  }
  if (_asyncOperation == op) _asyncOperation.reset();
}

}  // namespace Quarn::Loft::SceneManagement
