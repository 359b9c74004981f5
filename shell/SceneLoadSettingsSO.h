#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

#include "shell/SceneReference.h"

// Which scenes the game is made of: levels 1 to T play the tutorial scenes in order, later levels
// cycle through the game scenes.
class SceneLoadSettingsSO {
 public:
  SceneReference splashScene;
  SceneReference levelSelectScene;
  SceneReference loadingScene;
  std::vector<SceneReference> tutorialScenes;
  std::vector<SceneReference> gameSceneList;
  std::vector<SceneReference> otherScenes;
};

ENGINE_JSON_RECORD(SceneLoadSettingsSO, splashScene, levelSelectScene, loadingScene,
                                                tutorialScenes, gameSceneList, otherScenes)
