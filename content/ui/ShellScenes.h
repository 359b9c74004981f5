#pragma once
// The scenes around the game scenes: the splash (which hands over to the current level after at
// least 2 s), the loading scene and the level-select scene, by the names the "SceneLoadSettings"
// asset gives them.
#include <string>

namespace engine {
class GameObject;
}

namespace content::ui {

inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kLevelSelectScene = "LevelSelect";
inline constexpr const char* kLevelButtonPrefab = "LevelButton";
inline constexpr const char* kLevelSelectBackButtonName = "BackButton";
inline constexpr const char* kLevelSelectCanvasName = "LevelSelectCanvas";

void BuildSplashScene();
void BuildLoadingScene();
void BuildLevelSelectScene();
// The level select's canvas (inactive; its LevelUIController on the root), the scene's whole screen
// or, `overLevel`, a layer over a game scene whose BACK only closes it.
engine::GameObject* BuildLevelSelectLayer(int sortingOrder, bool overLevel);

// Registers the three scenes (names from the scene settings when they load, else the defaults above).
void RegisterShellScenes();

// The objects that live for the whole run: the GameManager and the HapticManager (one "GameManager"
// object kept across scene loads), the ad placements and the debug panel. Made only when missing, so a game scene started on its own can
// call it too.
void EnsurePersistentManagers();

// Whether the telemetry client is part of the run (--no-telemetry turns it off): without it every
// report takes the client's "missing component" path and the splash only shows its 2 s.
inline bool telemetryEnabled = true;
// The telemetry client's object ("Orvo"), kept across scene loads; made only when enabled and missing.
void EnsureTelemetry();

// The first scene's name (the splash unless the settings say otherwise).
std::string FirstSceneName();
// Loads the first scene at once and tells every component that the app has focus (the launch's
// focus gain, which opens the first telemetry session); main calls it after registering every scene.
void StartGame();
// The splash's start-up alone, for runs that then drive levels themselves (the autoplay): the
// first scene, frames until it has handed over to a level scene. False when it never did within
// `maxSeconds` of game time.
bool RunStartup(float maxSeconds = 1200.0f);
// Before the process ends: the focus loss (session report, queue saved), then frames for at most
// `maxSeconds` of real time so that reports already handed over can land.
void QuitGame(double maxSeconds = 3.0);

}  // namespace content::ui
