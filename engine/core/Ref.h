#pragma once
// engine::Ref<T>: the weak handle for every reference to an object one does not own. It reads empty
// once the object is destroyed; checking it is two loads and a compare.
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  Ref(const Ref& other) : block_(other.block_), ptr_(other.ptr_) { Retain(); }
  Ref(Ref&& other) noexcept : block_(std::exchange(other.block_, nullptr)), ptr_(std::exchange(other.ptr_, nullptr)) {}
  // Converts through Get, so a handle to a destroyed object becomes an empty one.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  ~Ref() { Release(); }

  Ref& operator=(const Ref& other) {
    // On self-assignment Release would clear the very fields about to be copied.
    if (this != &other) {
      Release();
      block_ = other.block_;
      ptr_ = other.ptr_;
      Retain();
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  Ref& operator=(T* object) {
    Reset(object);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset(nullptr);
    return *this;
  }

  T* Get() const { return (block_ && block_->object) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return block_ && block_->object; }
  operator T*() const { return Get(); }

  // Same object, destroyed or not (for identity checks on stale handles).
  bool Is(const T* object) const { return ptr_ == object && block_ && block_->object; }
  // For a handle inside a pooled tree whose handles were just reissued (see
  // GameObject::ReissueHandles_): it follows its object again. Only where the object is known to live.
  void Renew_() {
    if (T* object = ptr_) Reset(object);
  }

 private:
  void Reset(T* object) {
    // Reassigning the same live object is fine: the object's own count keeps the block alive
    // through this.
    Release();
    if (object && !object->IsDestroyed()) {
      block_ = object->RefBlock_();
      ptr_ = object;
      Retain();
    }
  }
  void Retain() {
    // A plain, non-atomic count: handles to one object must not be copied or dropped on several
    // threads at once.
    if (block_) ++block_->refs;
  }
  void Release() {
    if (block_ && --block_->refs == 0) delete block_;
    block_ = nullptr;
    ptr_ = nullptr;
  }

  detail::RefBlock* block_ = nullptr;
  // Dangles once the object's memory is released, so it may be followed only while block_->object
  // is set.
  T* ptr_ = nullptr;
};

// Compares through Get, so two handles to different destroyed objects are equal, both being null.
template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
  return a.Get() == b.Get();
}
template <class T, class U>
bool operator==(const Ref<T>& a, const U* b) {
  return a.Get() == b;
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
  return !a;
}

}  // namespace engine
