#pragma once
// The growing pool container: take hands out an idle element if there is one, else makes one with
// the factory; the take callback then runs. Give back runs the give-back callback, and the element
// joins the idle set unless `maxSize` are idle already, in which case the destroy callback runs.
// It never bounds how many elements are lent.
//
// Engine objects are held weakly while idle: one destroyed elsewhere (with its last parent, say) is
// dropped instead of being handed out again. A pool of engine objects takes back only what it made:
// an object given back to the wrong pool (a wrong tag) is refused with an error, so the next take
// of this pool never hands out a stranger.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class ObjectPool {
 public:
  using Factory = std::function<T*()>;
  using Action = std::function<void(T*)>;

  // Null (with an error logged) when maxSize is not above 0.
  static std::unique_ptr<ObjectPool> Create(Factory createFunc, Action actionOnGet = {}, Action actionOnRelease = {},
                                            Action actionOnDestroy = {}, bool collectionCheck = true,
                                            int defaultCapacity = 10, int maxSize = 10000) {
    if (maxSize <= 0) {
      Debug::LogError("Max Size must be greater than 0");
      return nullptr;
    }
    if (!createFunc) {
      Debug::LogError("An object pool needs a factory");
      return nullptr;
    }
    return std::unique_ptr<ObjectPool>(new ObjectPool(std::move(createFunc), std::move(actionOnGet),
                                                      std::move(actionOnRelease), std::move(actionOnDestroy),
                                                      collectionCheck, defaultCapacity, maxSize));
  }

  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // Null only when the factory made nothing.
  T* Get() {
    T* element = nullptr;
    while (!idle_.empty() && !element) {
      element = Unwrap(idle_.back());
      idle_.pop_back();
      if (!element) --countAll_;  // destroyed while idle
    }
    if (!element) {
      element = create_();
      if (!element) {
        Debug::LogError("An object pool's factory made nothing");
        return nullptr;
      }
      ++countAll_;
      Remember(element);
    }
    if (onGet_) onGet_(element);
    return element;
  }

  void Release(T* element) {
    if (!element) {
      Debug::LogError("Trying to release nothing to an object pool");
      return;
    }
    // A give-back callback that leads back here (deactivating an object whose disable hook gives it
    // back) must not give the element back twice.
    for (T* r : releasing_)
      if (r == element) return;
    if (collectionCheck_ && IsIdle(element)) {
      Debug::LogError("Trying to release an object that has already been released to the pool.");
      return;
    }
    if constexpr (kEngineObject) {
      if (!made_.count(element->GetInstanceID())) {
        Debug::LogError("Trying to release an object that this pool did not make; it is not taken back.");
        return;
      }
    }
    releasing_.push_back(element);
    if (onRelease_) onRelease_(element);
    std::erase(releasing_, element);
    if (CountInactive() < maxSize_) {
      idle_.push_back(Wrap(element));
    } else {
      if (onDestroy_) onDestroy_(element);
      --countAll_;
    }
  }

  // After the element's handles were reissued (engine::Object::ReissueHandles_): this pool still
  // knows it as its own.
  void Reissued(T* element) {
    if constexpr (kEngineObject) {
      auto it = made_.find(element->GetInstanceID());
      if (it != made_.end()) it->second = Ref<T>(element);
    }
  }

  // Runs the destroy callback on every idle element and forgets them.
  void Clear() {
    auto idle = std::move(idle_);
    idle_.clear();
    for (auto& slot : idle) {
      if (T* e = Unwrap(slot); e && onDestroy_) onDestroy_(e);
      --countAll_;
    }
  }

  // Made and not destroyed by the pool (idle ones destroyed elsewhere no longer count).
  int CountAll() const { return countAll_ - DeadIdle(); }
  int CountActive() const { return CountAll() - CountInactive(); }
  int CountInactive() const {
    int n = 0;
    for (const auto& slot : idle_)
      if (Unwrap(slot)) ++n;
    return n;
  }
  int maxSize() const { return maxSize_; }
  // Calls visit(T*) for each idle element, the next to be handed out last (for inspection).
  template <class Visit>
  void ForEachIdle(Visit&& visit) const {
    for (const auto& slot : idle_)
      if (T* e = Unwrap(slot)) visit(e);
  }
  // Made by this pool and not yet destroyed (what Release takes back, idle ones aside).
  bool Made(const T* element) const {
    if (!element) return false;
    if constexpr (kEngineObject) {
      auto it = made_.find(element->GetInstanceID());
      return it != made_.end() && it->second.Get() == element;
    } else {
      return true;
    }
  }

 private:
  static constexpr bool kEngineObject = std::is_base_of_v<Object, T>;
  using Slot = std::conditional_t<kEngineObject, Ref<T>, T*>;
  static Slot Wrap(T* e) { return Slot(e); }
  static T* Unwrap(const Slot& s) {
    if constexpr (kEngineObject) return s.Get();
    else return s;
  }
  int DeadIdle() const { return static_cast<int>(idle_.size()) - CountInactive(); }
  // What this pool made, by instance id (never reused); handles of destroyed ones are swept out as
  // the map doubles, so it stays as large as what lives.
  void Remember(T* element) {
    if constexpr (kEngineObject) {
      if (made_.size() >= sweepAt_) {
        std::erase_if(made_, [](const auto& kv) { return !kv.second; });
        sweepAt_ = made_.size() * 2 + 64;
      }
      made_.emplace(element->GetInstanceID(), Ref<T>(element));
    }
  }
  bool IsIdle(T* element) const {
    for (const auto& slot : idle_)
      if (Unwrap(slot) == element) return true;
    return false;
  }

  ObjectPool(Factory f, Action get, Action rel, Action destroy, bool check, int capacity, int maxSize)
      : create_(std::move(f)), onGet_(std::move(get)), onRelease_(std::move(rel)), onDestroy_(std::move(destroy)),
        collectionCheck_(check), maxSize_(maxSize) {
    if (capacity > 0) idle_.reserve(static_cast<std::size_t>(capacity));
  }

  Factory create_;
  Action onGet_, onRelease_, onDestroy_;
  bool collectionCheck_;
  int maxSize_;
  int countAll_ = 0;
  std::vector<Slot> idle_;
  std::vector<T*> releasing_;
  std::conditional_t<kEngineObject, std::unordered_map<int, Ref<T>>, char> made_{};
  std::size_t sweepAt_ = 64;
};

}  // namespace engine
