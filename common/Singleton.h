#pragma once
// Scene singleton: Instance finds the one active object of type T on first use (and again once the
// cached one is destroyed). It never creates one.
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneQuery.h"

namespace common_detail {
// One set of statics per (T, Tag): the game's singletons and the tutorial module's keep apart.
template <class T, class Tag>
class SingletonOf : public engine::Component {
 public:
  static T* Instance() {
    std::lock_guard<std::mutex> guard(_lock);
    if (!_instance) _instance = engine::FindObjectOfType<T>();
    return _instance.Get();
  }

  static void ResetStatics_() {
    std::lock_guard<std::mutex> guard(_lock);
    _instance = nullptr;
  }

 protected:
  static inline std::mutex _lock;
  static inline engine::Ref<T> _instance;
};
struct GameTag {};
struct TutorialHandTag {};
}  // namespace common_detail

template <class T>
class Singleton : public common_detail::SingletonOf<T, common_detail::GameTag> {};

namespace Main::TutorialHand::Scripts {
// The tutorial hand module keeps its own copy, with statics of its own.
template <class T>
class Singleton : public common_detail::SingletonOf<T, common_detail::TutorialHandTag> {};
}  // namespace Main::TutorialHand::Scripts
