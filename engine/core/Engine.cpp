#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/AssetFaults.h"
#include "engine/routine/Routine.h"

namespace engine {

namespace {
struct Stage {
  int id;
  FrameStage stage;
  std::shared_ptr<const std::function<void()>> fn;  // shared, so a running stage may remove itself
  bool removed = false;                              // removed while a pass was running
};
struct Delayed {
  Ref<Object> object;
  double at;
};
struct World {
  std::vector<GameObject*> objects;        // creation order, destroyed ones until released
  std::vector<Component*> components;      // creation order, transforms excluded
  // The components whose class has an Update / LateUpdate of its own, in creation order.
  std::vector<Component*> updaters;
  std::vector<Component*> lateUpdaters;
  std::vector<Component*> pendingStart;
  std::vector<Component*> startsRunning;  // swapped with pendingStart each frame, keeping both buffers
  std::vector<GameObject*> releaseObjects;  // roots of destroyed trees
  std::vector<Component*> releaseComponents;
  std::vector<Delayed> delayed;
  std::vector<Stage> stages;
  std::vector<std::function<void()>> resetHooks;
  int nextStageId = 0;
  int stagePasses = 0;  // stage passes running (nested when a stage ticks the engine)
  bool stagesDirty = false;
  bool componentsDirty = false;
  // A component was queued or enabled since the last pass of starts. Without one, a pass would start
  // nothing and leave pendingStart as it is (its entries wait for an enable: pooled objects kept
  // inactive), so it is skipped rather than walked every frame.
  bool startsDue = false;
};
World& W() {
  static World w;
  return w;
}

void RunStage(FrameStage stage) {
  auto& w = W();
  ++w.stagePasses;
  // By index over the live vector: stages added during the pass run in it; removed ones are only
  // flagged until the pass ends, so removing one never makes another miss the frame.
  for (std::size_t i = 0; i < w.stages.size(); ++i)
    if (w.stages[i].stage == stage && !w.stages[i].removed) {
      auto fn = w.stages[i].fn;  // keeps the function alive without copying it every frame
      (*fn)();
    }
  // Only the outermost pass erases, since an inner one would shift the entries under the outer
  // loop's index.
  if (--w.stagePasses == 0 && w.stagesDirty) {
    w.stagesDirty = false;
    std::erase_if(w.stages, [](const Stage& s) { return s.removed; });
  }
}

// The live tree under `go`; subtrees already being torn down by an outer destroy are theirs.
void CollectTree(GameObject* go, ScratchCopy<GameObject*>& out) {
  // Parents are listed before their children, and DestroyNow runs its callbacks in that order.
  out.Add(go);
  for (Transform* t : go->transform()->Children_()) {
    GameObject* child = t->gameObject();
    if (!EngineState::Refuses(child)) CollectTree(child, out);
  }
}

// Gives the dynamic type's readable name, or the mangled one if demangling fails. The buffer comes
// from malloc, hence free, which accepts null.
std::string TypeName(const Component* c) {
  const char* raw = typeid(*c).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : raw;
  std::free(demangled);
  return out;
}
}  // namespace

namespace detail {
// Destroyed components stay in this list until the next release, so a reader has to check
// IsDestroyed.
const std::vector<Component*>& AllComponents_() { return W().components; }
}  // namespace detail

// ---- EngineState ----

void EngineState::Register(GameObject* go) { W().objects.push_back(go); }

void EngineState::Register(Component* c) {
  if (dynamic_cast<Transform*>(c)) return;
  W().components.push_back(c);
  if (c->updates_) W().updaters.push_back(c);
  if (c->lateUpdates_) W().lateUpdaters.push_back(c);
}

void EngineState::QueueStart(Component* c) {
  W().startsDue = true;  // also when c waits in the list already: it may start now
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  W().pendingStart.push_back(c);
}

// The first exception is only logged; from the second on, whichever callbacks threw, the component
// is disabled.
void EngineState::OnCallbackThrew(Component* c, const char* callback, const char* what, const StackTrace& trace) {
  // Stops at 255, as the unsigned char would otherwise wrap to 0 and forget the earlier throws.
  if (c->throws_ < 255) ++c->throws_;
  const std::string who = TypeName(c) + "." + callback + " on '" + c->GetName() + "'";
  Debug::Write(LogType::Exception, "Exception in " + who + ": " + what, c, trace);
  if (c->throws_ >= 2 && c->enabled_ && !c->IsDestroyed()) {
    Debug::LogError(TypeName(c) + " on '" + c->GetName() + "' threw again and is disabled", c);
    // SetEnabled clears enabled_ before OnDisable runs, so a throw from OnDisable that is reported
    // here does not disable it again.
    c->SetEnabled(false);
  }
}

// Awake runs once, even for a disabled component; OnEnable also needs enabled_. Both flags are set
// before their callbacks, so a nested activation does not repeat them.
void EngineState::Activate(Component* c) {
  if (c->IsDestroyed()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    CallGuarded(c, "Awake", [c] { c->Awake(); });
    // Awake may have destroyed the component or switched its object off, and then OnEnable must
    // not follow.
    if (c->IsDestroyed() || !c->gameObject()->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    CallGuarded(c, "OnEnable", [c] { c->OnEnable(); });
    QueueStart(c);
  }
}

void EngineState::Deactivate(Component* c) {
  if (c->enabledCalled_) {
    // Cleared before the call, so an OnDisable that leads back here does not run twice.
    c->enabledCalled_ = false;
    CallGuarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
}

// Destroys one component on an object that may live on. OnDestroy is paired with Awake: a
// component that never awoke gets neither. The memory stays until ReleaseDestroyed.
void EngineState::DestroyNow(Component* c) {
  if (c->IsDestroyed() || c->tearingDown_) return;
  c->tearingDown_ = true;
  Deactivate(c);
  Routines::StopAllOf(c);
  if (c->awoken_) CallGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  c->MarkDestroyed_();
  W().releaseComponents.push_back(c);
  W().componentsDirty = true;
}

void EngineState::DestroyNow(GameObject* go) {
  if (Refuses(go)) return;
  // Kept stacks (see ScratchCopy): a destroy's callbacks may destroy other objects.
  static std::vector<GameObject*> treeStack;
  static std::vector<Component*> compStack;
  ScratchCopy<GameObject*> tree(treeStack);
  CollectTree(go, tree);
  // From here the tree takes no new children, components or routines (see Refuses).
  for (std::size_t i = 0; i < tree.size(); ++i) tree[i]->tearingDown_ = true;
  {
    // Routines of the tree that wait on each other's: none runs another step inside the destroy.
    Routines::HoldResumes hold;
    for (std::size_t i = 0; i < tree.size(); ++i) {
      GameObject* o = tree[i];
      const ScratchCopy<Component*> comps(compStack, o->componentList_);
      for (std::size_t k = 0; k < comps.size(); ++k)
        if (Component* c = comps[k]; !c->IsDestroyed() && c != o->transform()) {
          Deactivate(c);
          Routines::StopAllOf(c);
        }
    }
  }
  for (std::size_t i = 0; i < tree.size(); ++i) {
    GameObject* o = tree[i];
    const ScratchCopy<Component*> comps(compStack, o->componentList_);
    for (std::size_t k = 0; k < comps.size(); ++k)
      if (Component* c = comps[k]; !c->IsDestroyed() && c != o->transform() && c->awoken_)
        CallGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
  for (std::size_t i = 0; i < tree.size(); ++i) {
    GameObject* o = tree[i];
    for (Component* c : o->componentList_)
      if (!c->IsDestroyed()) {
        Routines::StopAllOf(c);  // any a sibling's callback started on it meanwhile
        c->MarkDestroyed_();
      }
    o->MarkDestroyed_();
  }
  auto& release = W().releaseObjects;
  if (release.capacity() < 64) release.reserve(64);  // a clear destroys several at once
  release.push_back(go);
  W().componentsDirty = true;
}

// Fires at the first release at or after the due time: asked for at 10.0 with a delay of 0.5, at
// the first one where the clock reads 10.5 or more.
void EngineState::ScheduleDestroy(Object* o, float delay) {
  W().delayed.push_back({Ref<Object>(o), Time::timeAsDouble() + delay});
}

void EngineState::SendFocus(bool focus) {
  // A callback may add components and so reallocate the live list; the copy is unaffected, and the
  // newcomers do not get this event.
  auto comps = W().components;
  for (Component* c : comps)
    if (!c->IsDestroyed() && c->enabledCalled_)
      CallGuarded(c, "OnApplicationFocus", [c, focus] { c->OnApplicationFocus(focus); });
}

void EngineState::SendPause(bool paused) {
  auto comps = W().components;
  for (Component* c : comps)
    if (!c->IsDestroyed() && c->enabledCalled_)
      CallGuarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

const std::vector<Component*>& EngineState::Components() { return W().components; }
const std::vector<GameObject*>& EngineState::Objects() { return W().objects; }

void EngineState::RunStarts() {
  auto& w = W();
  if (!w.startsDue) return;
  w.startsDue = false;
  auto& pending = w.startsRunning;
  pending.swap(w.pendingStart);  // a Start() may queue more: those wait for the next frame
  for (Component* c : pending) {
    if (c->IsDestroyed() || c->started_) continue;
    if (c->enabledCalled_) {
      c->started_ = true;
      c->startQueued_ = false;
      CallGuarded(c, "Start", [c] { c->Start(); });
    } else {
      w.pendingStart.push_back(c);  // starts once it is enabled on an active object
    }
  }
  pending.clear();
}

void EngineState::RunUpdates() {
  auto& comps = W().updaters;
  const std::size_t n = comps.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = comps[i];
    if (c->started_ && c->enabledCalled_ && !c->IsDestroyed()) CallGuarded(c, "Update", [c] { c->Update(); });
  }
}

void EngineState::RunLateUpdates() {
  auto& comps = W().lateUpdaters;
  const std::size_t n = comps.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = comps[i];
    if (c->started_ && c->enabledCalled_ && !c->IsDestroyed())
      CallGuarded(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
}

void EngineState::ReleaseDestroyed() {
  auto& w = W();
  // Delayed destructions that are due.
  if (!w.delayed.empty()) {
    double now = Time::timeAsDouble();
    auto due = std::stable_partition(w.delayed.begin(), w.delayed.end(), [&](const Delayed& d) { return d.at > now; });
    std::vector<Delayed> fire(std::make_move_iterator(due), std::make_move_iterator(w.delayed.end()));
    w.delayed.erase(due, w.delayed.end());
    for (auto& d : fire)
      if (Object* o = d.object.Get()) Destroy(o);
  }
  if (!w.componentsDirty) return;
  w.componentsDirty = false;

  // The lists change hands with kept spares, so that no frame's release allocates them anew (a
  // release inside a release, should one happen, simply finds no spares).
  static std::vector<Component*> spareComps;
  static std::vector<GameObject*> spareRoots, spareDead;
  std::vector<Component*> comps = std::exchange(w.releaseComponents, std::move(spareComps));
  std::vector<GameObject*> roots = std::exchange(w.releaseObjects, std::move(spareRoots));
  std::vector<GameObject*> dead = std::move(spareDead);
  struct GiveBack {
    std::vector<Component*>& comps;
    std::vector<GameObject*>& roots;
    std::vector<GameObject*>& dead;
    ~GiveBack() {
      comps.clear();
      roots.clear();
      dead.clear();
      spareComps = std::move(comps);
      spareRoots = std::move(roots);
      spareDead = std::move(dead);
    }
  } giveBack{comps, roots, dead};
  std::erase_if(w.components, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(w.updaters, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(w.lateUpdaters, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(w.pendingStart, [](Component* c) { return c->IsDestroyed(); });
  // Components destroyed on their own, on objects that live on.
  for (Component* c : comps) {
    GameObject* go = c->gameObject();
    if (go->IsDestroyed()) continue;  // goes with its object
    std::erase(go->componentList_, c);
    std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  for (GameObject* root : roots) {
    Transform* t = root->transform();
    if (Transform* p = t->parent()) {
      auto& sib = const_cast<std::vector<Transform*>&>(p->Children_());
      std::erase(sib, t);
      t->parent_ = nullptr;
      t->ForgetRotation();
      t->ForgetScale();
    }
  }
  std::erase_if(w.objects, [&](GameObject* go) {
    if (go->IsDestroyed()) {
      dead.push_back(go);
      return true;
    }
    return false;
  });
  for (GameObject* go : dead) delete go;
}

void EngineState::DestroyAll() {
  // Callbacks of the teardown may create objects; they go too, in further passes.
  constexpr int kMaxPasses = 64;
  for (int pass = 0;; ++pass) {
    bool any = false;
    auto objs = W().objects;
    for (GameObject* go : objs)
      if (!Refuses(go) && !go->transform()->parent()) {
        DestroyNow(go);
        any = true;
      }
    if (!any) break;
    if (pass == kMaxPasses) {
      Debug::LogError("Engine reset: objects kept creating objects while being destroyed; giving up");
      break;
    }
  }
  W().componentsDirty = true;
  ReleaseDestroyed();
}

// ---- Engine ----

void Engine::Tick(float dt) { Tick(dt, static_cast<double>(dt)); }

// The order matters to callers: Start precedes the first Update, network messages arrive before
// Update in the same frame, and the release follows the last component callbacks and routines.
void Engine::Tick(float dt, double realDt) {
  Time::Advance(static_cast<double>(dt), realDt);
  EngineState::RunStarts();
  RunStage(FrameStage::Physics);
  Input::Update_();
  RunStage(FrameStage::Input);
  RunStage(FrameStage::Network);
  EngineState::RunUpdates();
  Routines::RunFrame();
  RunStage(FrameStage::Tweens);
  EngineState::RunLateUpdates();
  Routines::RunEndOfFrame();
  EngineState::ReleaseDestroyed();
  SceneManager::AdvanceLoads_();
}

void Engine::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Tick(dt);
}

void Engine::RunFor(float seconds, float dt) {
  // Tick(dt) passes dt as real time too, so a step of zero or less would never reach the target.
  if (dt <= 0) return;
  // The nanosecond of slack keeps rounding in the summed steps from costing an extra frame.
  double target = Time::realtimeAsDouble() + seconds - 1e-9;
  while (Time::realtimeAsDouble() < target) Tick(dt);
}

// Routines stop first so that none outlives its objects, and the hooks run last, over an engine
// already reset. Stages and hooks stay registered.
void Engine::Reset() {
  Routines::StopAll();
  EngineState::DestroyAll();
  Routines::StopAll();  // any that the teardown's callbacks started
  auto& w = W();
  w.pendingStart.clear();
  w.delayed.clear();
  SceneManager::Reset_();
  Time::Reset();
  Input::Reset_();
  Application::Reset_();
  AssetFaults::Reset_();
  for (auto& hook : w.resetHooks) hook();
}

int Engine::AddStage(FrameStage stage, std::function<void()> fn) {
  // Ids start at 1 and are not reused, so 0 can stand for no stage.
  int id = ++W().nextStageId;
  W().stages.push_back({id, stage, std::make_shared<const std::function<void()>>(std::move(fn))});
  return id;
}

// An unknown id removes nothing. During a pass the entry is only flagged, and RunStage erases it
// when the outermost pass ends.
void Engine::RemoveStage(int id) {
  auto& w = W();
  if (w.stagePasses == 0) {
    std::erase_if(w.stages, [id](const Stage& s) { return s.id == id; });
    return;
  }
  for (auto& s : w.stages)
    if (s.id == id) s.removed = true;
  w.stagesDirty = true;
}

void Engine::AddResetHook(std::function<void()> fn) { W().resetHooks.push_back(std::move(fn)); }

std::size_t Engine::LiveObjectCount() {
  return static_cast<std::size_t>(
      std::count_if(W().objects.begin(), W().objects.end(), [](GameObject* go) { return !go->IsDestroyed(); }));
}

// Also counts destroyed objects that still wait for their release.
std::size_t Engine::AllocatedObjectCount() { return W().objects.size(); }

}  // namespace engine
