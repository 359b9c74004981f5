/*
 * Derives a scene's load name from its path and reads a reference from JSON.
 */
#include "shell/SceneReference.h"

std::string SceneReference::Name() const {
  std::string name = scenePath;
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  // A leading dot is no extension: ".scene" stays whole, while "GameScene1.scene" becomes
  // "GameScene1".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void from_json(const nlohmann::json& j, SceneReference& r) {
  if (j.is_string()) r.scenePath = j.get<std::string>();
  else r.scenePath = j.value("scenePath", std::string());
}
