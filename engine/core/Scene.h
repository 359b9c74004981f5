#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  int handle() const { return handle_; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class SceneManager;
  friend class EngineState;
  std::string name_;
  int buildIndex_ = -1;
  int handle_ = 0;
  bool loaded_ = false;
};

// A scene load in progress: progress rises to 0.9 while loading, then waits for allowSceneActivation;
// activation takes it to 1 and isDone. A routine can wait on it.
class AsyncOperation {
 public:
  float progress = 0.0f;
  bool isDone = false;
  bool allowSceneActivation = true;
  Event<AsyncOperation*> completed;
  bool keepWaiting() const { return !isDone; }
};

using SceneBuilder = std::function<void()>;

class SceneManager {
 public:
  // Builders make a scene's objects; the scene list order gives build indices.
  static void RegisterScene(std::string name, SceneBuilder builder);
  static bool HasScene(std::string_view name);
  static int sceneCountInBuildSettings();
  static std::string SceneNameByBuildIndex(int index);
  static void ClearRegisteredScenes();

  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads in the scene-load stage of the current frame.
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads and activates at once (for tests and start-up).
  static void LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(std::string_view name);
  static int sceneCount();  // loaded scenes, not counting the one for objects kept across loads
  static Scene* GetSceneAt(int index);
  static Scene* DontDestroyOnLoadScene();

  static inline Event<Scene*, LoadSceneMode> sceneLoaded;
  static inline Event<Scene*> sceneUnloaded;

  // Engine internals.
  static void AdvanceLoads_();
  static void Reset_();
  static Scene* CreationScene_();
  static std::size_t RetiredSceneCount_();  // unloaded scenes not yet freed

 private:
  static void Activate_(std::shared_ptr<AsyncOperation> op, int builderIndex, LoadSceneMode mode);
};

}  // namespace engine
