#pragma once
// Kept storage for small blocks that come and go every frame (routine frames and their states):
// a freed block waits in a list of its size class and serves the next request of that class, so a
// game that starts routines every frame stops touching the heap once it has seen its busiest
// moment. Blocks are never given back; the lists hold at most the peak in use. Main thread only.
#include <cstddef>
#include <memory>
#include <new>

namespace engine {

class BlockPool {
 public:
  // Blocks above this size go to the heap each time.
  static constexpr std::size_t kLargest = 8192;

  static void* Allocate(std::size_t size);
  static void Free(void* p, std::size_t size) noexcept;
  // Blocks waiting for reuse (for tests and benchmarks).
  static std::size_t KeptBlocks();
};

// A standard allocator on the pool, for std::allocate_shared of small records.
template <class T>
struct BlockPoolAllocator {
  using value_type = T;
  BlockPoolAllocator() = default;
  template <class U>
  BlockPoolAllocator(const BlockPoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockPoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine
