#pragma once
// The scenes around the game scenes: the splash (which hands over to the current level after at
// least 2 s), the loading scene and the level-select scene, by the names the "SceneLoadSettings"
// asset gives them.
#include <string>

namespace content::ui {

inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kLevelSelectScene = "LevelSelect";
inline constexpr const char* kLevelButtonPrefab = "LevelButton";

void BuildSplashScene();
void BuildLoadingScene();
void BuildLevelSelectScene();

// Registers the three scenes (names from the scene settings when they load, else the defaults above).
void RegisterShellScenes();

// The objects that live for the whole run: the GameManager and the HapticManager (one "GameManager"
// object kept across scene loads), the ad placements and the debug panel. Made only when missing, so a game scene started on its own can
// call it too.
void EnsurePersistentManagers();

// The first scene's name (the splash unless the settings say otherwise).
std::string FirstSceneName();
// Loads the first scene at once; main calls it after registering every scene.
void StartGame();

}  // namespace content::ui
