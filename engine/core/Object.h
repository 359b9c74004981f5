#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Object;

namespace detail {
// Shared by an object and every weak handle to it; `object` turns null the moment it is destroyed.
struct RefBlock {
  Object* object;
  std::uint32_t refs;
  // From kept blocks: every object made in play has one.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instanceId_; }
  bool IsDestroyed() const { return block_->object == nullptr; }
  virtual const std::string& GetName() const;

  detail::RefBlock* RefBlock_() const { return block_; }

 protected:
  friend class EngineState;
  friend class GameObject;
  Object();
  // Called once by Destroy: handles read empty from here on.
  void MarkDestroyed_() {
    block_->object = nullptr;
    Destroyed_();
  }
  // Runs the moment the object starts to count as destroyed, also for a component that was never
  // awake (which gets no OnDestroy). For objects that others hold by plain pointer and that must
  // clear those pointers at once. It must not create or destroy objects.
  virtual void Destroyed_() {}
  // For a pool that hands the object out again as a new one: every handle made so far reads empty,
  // as for a destroyed object (tweens linked to it end, weak lists drop it); handles made from now on
  // see it. The object itself lives on.
  void ReissueHandles_();

 private:
  detail::RefBlock* block_;
  int instanceId_;
};

// Destroys a game object (with its descendants) or a single component at once; memory is released at
// the end of the frame. A delay in seconds of game time defers the destruction.
void Destroy(Object* object, float delay = 0.0f);

}  // namespace engine
