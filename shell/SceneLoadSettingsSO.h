#pragma once
#include <vector>

#include <nlohmann/json.hpp>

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

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SceneLoadSettingsSO, splashScene, levelSelectScene, loadingScene,
                                                tutorialScenes, gameSceneList, otherScenes)
