#pragma once
#include <string>

#include <nlohmann/json.hpp>

// A scene named by its path in the project ("Scenes/GameScene1.scene"); scenes load by the file
// name without its extension.
class SceneReference {
 public:
  SceneReference() = default;
  explicit SceneReference(std::string path) : scenePath(std::move(path)) {}

  const std::string& ScenePath() const { return scenePath; }
  std::string Name() const;

  friend void to_json(nlohmann::json& j, const SceneReference& r) { j = nlohmann::json{{"scenePath", r.scenePath}}; }
  // Either {"scenePath": "..."} or the path as a plain text.
  friend void from_json(const nlohmann::json& j, SceneReference& r);

 private:
  std::string scenePath;
};
