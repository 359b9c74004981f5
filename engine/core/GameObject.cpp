#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/routine/Routine.h"

namespace engine {

GameObject* GameObject::Create(std::string objectName, Transform* parent, bool active) {
  auto* go = new GameObject();
  // Room for a few components at once: growing each list one component at a time allocates at
  // every step, and objects are made in play (new nodes, their slots and books).
  go->components_.reserve(4);
  go->componentList_.reserve(4);
  go->name = std::move(objectName);
  go->scene_ = SceneManager::CreationScene_();
  EngineState::Register(go);
  go->InitTransform(new Transform(), parent, active);
  return go;
}

void GameObject::ReissueHandles_() {
  Object::ReissueHandles_();
  for (Component* c : componentList_) c->ReissueHandles_();
  for (Transform* child : transform_->Children_()) child->gameObject()->ReissueHandles_();
}

void GameObject::InitTransform(Transform* t, Transform* parent, bool active) {
  if (transform_) {
    // Replacing the plain transform of a fresh object: nothing else refers to it yet.
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == transform_; });
    if (it != components_.end()) components_.erase(it);
    componentList_.erase(std::remove(componentList_.begin(), componentList_.end(), transform_), componentList_.end());
  }
  t->gameObject_ = this;
  transform_ = t;
  components_.insert(components_.begin(), std::unique_ptr<Component>(t));
  componentList_.insert(componentList_.begin(), t);
  activeSelf_ = false;
  if (parent && EngineState::Refuses(parent->gameObject())) {
    // A child made under an object that is going (in its OnDestroy, say) goes with it; linking it
    // would leave it pointing at freed memory once the frame ends.
    Debug::LogWarning("'" + name + "' was created under the destroyed object '" + parent->gameObject()->name +
                      "' and is destroyed with it");
    EngineState::DestroyNow(this);
    return;
  }
  if (parent) t->SetParent(parent, false);
  if (active) SetActive(true);
}

GameObject* GameObject::Find(std::string_view objectName) {
  for (GameObject* go : EngineState::Objects())
    if (!go->IsDestroyed() && go->name == objectName && go->activeInHierarchy()) return go;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* go : EngineState::Objects())
    if (!go->IsDestroyed() && go->tag == t && go->activeInHierarchy()) return go;
  return nullptr;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (IsDestroyed() || activeSelf_ == value) return;
  bool was = activeInHierarchy();
  activeSelf_ = value;
  bool now = activeInHierarchy();
  if (was == now) return;
  if (now) {
    PropagateActivation_(true);
    return;
  }
  // As in a destroy: the tree's routines all stop before any waiter outside it runs on.
  Routines::HoldResumes hold;
  PropagateActivation_(false);
}

void GameObject::PropagateActivation_(bool active) {
  if (IsDestroyed()) return;
  // Copies: callbacks may add components or children.
  static std::vector<Component*> compStack;
  static std::vector<Transform*> kidStack;
  const ScratchCopy<Component*> comps(compStack, componentList_);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c->IsDestroyed() || c == transform_) continue;
    if (activeInHierarchy() != active) return;  // a callback changed it again
    if (active) {
      EngineState::Activate(c);
    } else {
      EngineState::Deactivate(c);
      c->StopAllCoroutines();
    }
  }
  const ScratchCopy<Transform*> kids(kidStack, transform_->Children_());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    GameObject* child = kids[i]->gameObject();
    if (child->activeSelf_ && !child->IsDestroyed()) child->PropagateActivation_(active);
  }
}

void GameObject::SetSceneRecursive_(Scene* s) {
  scene_ = s;
  for (Transform* k : transform_->Children_()) k->gameObject()->SetSceneRecursive_(s);
}

void GameObject::Attach(Component* c, const std::function<void(Component*)>& init) {
  c->gameObject_ = this;
  components_.emplace_back(c);
  componentList_.push_back(c);
  if (EngineState::Refuses(this)) {
    // Owned by the object, so freed with it; never woken, never updated.
    Debug::LogWarning("A component added to the destroyed object '" + name + "' is destroyed with it", this);
    if (init) init(c);
    c->MarkDestroyed_();
    return;
  }
  EngineState::Register(c);
  if (init) init(c);
  if (activeInHierarchy()) EngineState::Activate(c);
}

void DontDestroyOnLoad(Object* object) {
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  }
  if (!go || go->IsDestroyed()) return;
  GameObject* root = go->transform()->root()->gameObject();
  if (root != go) Debug::LogWarning("DontDestroyOnLoad only works for root objects; applying it to the root", go);
  root->SetSceneRecursive_(SceneManager::DontDestroyOnLoadScene());
}

void Destroy(Object* object, float delay) {
  if (!object || object->IsDestroyed()) return;
  if (delay > 0.0f) {
    EngineState::ScheduleDestroy(object, delay);
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    EngineState::DestroyNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c) && c->gameObject()->transform() == c) {
      Debug::LogError("Destroying the transform component is not permitted; destroy the game object instead", c);
      return;
    }
    EngineState::DestroyNow(c);
  }
}

}  // namespace engine
