/*
 * Keeps the registered scene builders and the loaded scenes, and carries out load and unload
 * requests. Requests only join a queue; AdvanceLoads_ later frees retired scenes, runs the
 * unloads, then activates at most one load through Activate_, while LoadSceneNow goes straight to
 * Activate_. An unloaded scene passes through Retire, which keeps its Scene alive so that handlers
 * and leftover objects can still point at it. All of this works on one shared SceneWorld, whose
 * building scene, when set, takes new objects ahead of the active one.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
struct Registered {
  std::string name;
  SceneBuilder builder;
};
// A queued load. builderIndex is a position in SceneWorld::registered; immediate lets the load
// skip both the one-frame wait and the allowSceneActivation check.
struct PendingLoad {
  std::shared_ptr<AsyncOperation> op;
  int builderIndex;
  LoadSceneMode mode;
  int requestFrame;
  bool immediate;
};
struct PendingUnload {
  std::shared_ptr<AsyncOperation> op;
  Scene* scene;
};
// The unique_ptrs own the scenes, while active and building merely point at them, so Retire has to
// clear both when their scene goes.
struct SceneWorld {
  std::vector<Registered> registered;
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded, in load order
  std::unique_ptr<Scene> ddol;
  Scene* active = nullptr;
  Scene* building = nullptr;
  std::vector<PendingLoad> loads;
  std::vector<PendingUnload> unloads;
  // Unloaded scenes, freed once no object refers to them any more (a frame later at the soonest).
  std::vector<std::pair<std::unique_ptr<Scene>, int>> retired;
  int nextHandle = 0;
};
// Built on the first call, so scenes can already be registered from static initialisers.
SceneWorld& S() {
  static SceneWorld s;
  return s;
}

int FindBuilder(std::string_view name) {
  auto& r = S().registered;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].name == name) return static_cast<int>(i);
  return -1;
}

// Callbacks of the teardown may create objects in the scene; they go too, in further passes.
void DestroySceneObjects(Scene* scene) {
  // Bounds teardown callbacks that keep spawning objects. Normally pass 0 destroys the roots, pass
  // 1 whatever their callbacks made, and the first pass that finds nothing returns.
  constexpr int kMaxPasses = 64;
  for (int pass = 0;; ++pass) {
    bool any = false;
    // Walks a copy, since callbacks may change the engine's list during the loop. Only roots are
    // destroyed directly; objects that Refuses turns down are skipped, or they would count as new
    // work in every pass.
    for (GameObject* go : std::vector<GameObject*>(EngineState::Objects()))
      if (!EngineState::Refuses(go) && go->scene() == scene && !go->transform()->parent()) {
        Destroy(go);
        any = true;
      }
    if (!any) return;
    if (pass == kMaxPasses) {
      Debug::LogError("Scene '" + scene->name() + "': objects kept creating objects while being destroyed");
      return;
    }
  }
}
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* go : EngineState::Objects())
    if (!go->IsDestroyed() && go->scene() == this && !go->transform()->parent()) out.push_back(go);
  return out;
}

// Registering a known name again swaps its builder in place, so its build index and those of the
// other scenes stay the same.
void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  int i = FindBuilder(name);
  if (i >= 0) S().registered[static_cast<std::size_t>(i)].builder = std::move(builder);
  else S().registered.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::HasScene(std::string_view name) { return FindBuilder(name) >= 0; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().registered.size()); }
std::string SceneManager::SceneNameByBuildIndex(int index) {
  if (index < 0 || index >= sceneCountInBuildSettings()) return {};
  return S().registered[static_cast<std::size_t>(index)].name;
}
void SceneManager::ClearRegisteredScenes() { S().registered.clear(); }

// Shared by all the load calls. A negative index means not found: it logs and returns null with
// nothing queued. The name serves only the message, so build index 7 out of 3 scenes is reported
// as '#7'.
static std::shared_ptr<AsyncOperation> QueueLoad(int index, std::string_view name, LoadSceneMode mode, bool immediate) {
  if (index < 0) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  S().loads.push_back({op, index, mode, Time::frameCount, immediate});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return QueueLoad(FindBuilder(name), name, mode, false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  bool ok = buildIndex >= 0 && buildIndex < sceneCountInBuildSettings();
  return QueueLoad(ok ? buildIndex : -1, "#" + std::to_string(buildIndex), mode, false);
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { QueueLoad(FindBuilder(name), name, mode, true); }

// Moves ownership without moving the Scene itself, so pointers to it hold until FreeRetired lets
// it go. The iterator is invalid afterwards.
static void Retire(std::vector<std::unique_ptr<Scene>>::iterator it) {
  auto& s = S();
  Scene* sc = it->get();
  s.retired.emplace_back(std::move(*it), Time::frameCount);
  s.scenes.erase(it);
  // Objects made from here on (in sceneUnloaded handlers) belong to whatever scene comes next.
  if (s.active == sc) s.active = nullptr;
  if (s.building == sc) s.building = nullptr;
}

static void FreeRetired() {
  auto& s = S();
  if (s.retired.empty()) return;
  std::erase_if(s.retired, [](const auto& r) {
    // A scene retired in frame 10 stays through frame 10; from frame 11 it goes as soon as no
    // listed object names it as its scene.
    if (r.second >= Time::frameCount) return false;
    for (GameObject* go : EngineState::Objects())
      if (go->scene() == r.first.get()) return false;
    return true;
  });
}

void SceneManager::Activate_(std::shared_ptr<AsyncOperation> op, int builderIndex, LoadSceneMode mode) {
  auto& s = S();
  const auto& reg = s.registered[static_cast<std::size_t>(builderIndex)];
  op->progress = 0.9f;
  if (mode == LoadSceneMode::Single) {
    // Takes the front afresh each round, because a sceneUnloaded handler that creates an object
    // can add an "Untitled" scene, which must go too. The scene for kept objects is not in this
    // list and survives.
    while (!s.scenes.empty()) {
      Scene* sc = s.scenes.front().get();
      DestroySceneObjects(sc);
      sc->loaded_ = false;
      Retire(s.scenes.begin());
      sceneUnloaded.Raise(sc);
    }
    s.active = nullptr;
  }
  auto scene = std::make_unique<Scene>();
  scene->name_ = reg.name;
  scene->buildIndex_ = builderIndex;
  scene->handle_ = ++s.nextHandle;
  scene->loaded_ = true;
  Scene* raw = scene.get();
  s.scenes.push_back(std::move(scene));
  // An additive load leaves the active scene alone unless there is none.
  if (mode == LoadSceneMode::Single || !s.active) s.active = raw;
  // Saved because a builder may itself call LoadSceneNow. It is read after the unloading above, so
  // it can't name a scene just retired.
  Scene* prev = s.building;
  s.building = raw;
  // A copy, so the builder stays alive while it runs even if it registers scenes and the list
  // reallocates.
  SceneBuilder builder = reg.builder;
  // A builder that throws leaves the scene as far as it got: logged, and the load still completes,
  // so that whatever waits on it goes on.
  try {
    if (builder) builder();
  } catch (const std::exception& e) {
    Debug::Write(LogType::Exception, "Scene '" + raw->name_ + "': its builder threw: " + e.what(), nullptr,
                 StackTrace::OfException(&e));
  } catch (...) {
    Debug::LogException("Scene '" + raw->name_ + "': its builder threw an unknown exception");
  }
  s.building = prev;
  op->progress = 1.0f;
  op->isDone = true;
  sceneLoaded.Raise(raw, mode);
  op->completed.Raise(op.get());
}

void SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  auto op = QueueLoad(FindBuilder(name), name, mode, true);
  if (!op) return;
  // The request just queued is at the back; taking it off again leaves earlier requests waiting in
  // their order.
  PendingLoad pl = S().loads.back();
  S().loads.pop_back();
  Activate_(pl.op, pl.builderIndex, pl.mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* sc = GetSceneByName(name);
  if (!sc) {
    Debug::LogError("Unloading the scene '" + std::string(name) + "' failed: it is not loaded");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  S().unloads.push_back({op, sc});
  return op;
}

void SceneManager::AdvanceLoads_() {
  auto& s = S();
  FreeRetired();
  // Unloads first, so that a loading scene can be taken away in the frame its successor activates.
  auto unloads = std::exchange(s.unloads, {});
  // The list was taken out whole, so unloads requested by callbacks wait for the next call. A
  // scene that is already gone, as with a duplicate request, still completes its operation, so
  // waiters go on.
  for (auto& u : unloads) {
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == u.scene; });
    if (it != s.scenes.end()) {
      DestroySceneObjects(u.scene);
      u.scene->loaded_ = false;
      // Must be read before Retire, which clears active. The oldest remaining scene then takes
      // over.
      const bool wasActive = s.active == u.scene;
      Retire(it);
      if (wasActive) s.active = s.scenes.empty() ? nullptr : s.scenes.front().get();
      sceneUnloaded.Raise(u.scene);
    }
    u.op->progress = 1.0f;
    u.op->isDone = true;
    u.op->completed.Raise(u.op.get());
  }
  // Loads progress in request order; at most one activates per frame.
  for (std::size_t i = 0; i < s.loads.size(); ++i) {
    PendingLoad& pl = s.loads[i];
    // A load requested in frame 10 is held until frame 11, so its caller sees at least one frame
    // of waiting.
    if (!pl.immediate && pl.requestFrame >= Time::frameCount) break;
    if (pl.op->progress < 0.9f) pl.op->progress = 0.9f;
    if (!pl.immediate && !pl.op->allowSceneActivation) break;
    // Copied out first: the erase invalidates pl, and the builder or handlers may queue more
    // loads.
    PendingLoad run = pl;
    s.loads.erase(s.loads.begin() + static_cast<std::ptrdiff_t>(i));
    Activate_(run.op, run.builderIndex, run.mode);
    break;
  }
}

// Not a plain getter: with no active scene it makes and lists an "Untitled" one, with build index
// -1, which raises sceneCount.
Scene* SceneManager::GetActiveScene() {
  auto& s = S();
  if (!s.active) {
    auto scene = std::make_unique<Scene>();
    scene->name_ = "Untitled";
    scene->handle_ = ++s.nextHandle;
    scene->loaded_ = true;
    s.active = scene.get();
    s.scenes.push_back(std::move(scene));
  }
  return s.active;
}

// Compares addresses only, so a pointer to an unloaded scene, or to the one for kept objects, just
// yields false.
bool SceneManager::SetActiveScene(Scene* scene) {
  for (auto& p : S().scenes)
    if (p.get() == scene) {
      S().active = scene;
      return true;
    }
  return false;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& p : S().scenes)
    if (p->name_ == name) return p.get();
  return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(S().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  if (index < 0 || index >= sceneCount()) return nullptr;
  return S().scenes[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::DontDestroyOnLoadScene() {
  auto& s = S();
  if (!s.ddol) {
    s.ddol = std::make_unique<Scene>();
    s.ddol->name_ = "DontDestroyOnLoad";
    s.ddol->handle_ = ++s.nextHandle;
    s.ddol->loaded_ = true;
  }
  return s.ddol.get();
}

std::size_t SceneManager::RetiredSceneCount_() { return S().retired.size(); }

// While a builder runs its scene wins over the active one, so an additive load fills its own
// scene.
Scene* SceneManager::CreationScene_() { return S().building ? S().building : GetActiveScene(); }

// Drops scenes outright, with no object teardown or events. Registered builders and the handle
// counter are kept, so handles go on rising.
void SceneManager::Reset_() {
  auto& s = S();
  s.loads.clear();
  s.unloads.clear();
  s.scenes.clear();
  s.retired.clear();
  s.ddol.reset();
  s.active = nullptr;
  s.building = nullptr;
}

}  // namespace engine
