#include "engine/core/BlockPool.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SHELFSORT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SHELFSORT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SHELFSORT_POISON(p, n) ((void)(p), (void)(n))
#define SHELFSORT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = BlockPool::kLargest / kGrain;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// The free blocks are listed outside themselves, so that a kept block can stay poisoned under the
// address checker and a stray use of a freed routine frame is still reported.
std::array<std::vector<void*>, kClasses>& Lists() {
  static auto* lists = new std::array<std::vector<void*>, kClasses>();  // outlives every static
  return *lists;
}
// A class runs dry only at a new peak of blocks in use; it then gets several blocks from one heap
// allocation, so that a game whose busiest moment keeps growing still rarely touches the heap.
constexpr std::size_t kBlocksPerRefill = 8;

std::vector<void*>& Chunks() {
  static auto* chunks = [] {  // every refill, so that all of them stay reachable
    auto* v = new std::vector<void*>();
    v->reserve(256);
    return v;
  }();
  return *chunks;
}

void Refill(std::size_t c) {
  const std::size_t block = (c + 1) * kGrain;
  auto* chunk = static_cast<unsigned char*>(::operator new(block * kBlocksPerRefill));
  Chunks().push_back(chunk);
  static std::array<std::size_t, kClasses> made{};
  made[c] += kBlocksPerRefill;
  auto& list = Lists()[c];
  // Room for every block of the class, so that giving one back never grows the list.
  if (list.capacity() < made[c]) list.reserve(std::max<std::size_t>(2 * made[c], 64));
  for (std::size_t i = kBlocksPerRefill; i-- > 0;) {
    list.push_back(chunk + i * block);
    SHELFSORT_POISON(chunk + i * block, block);
  }
}
}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  auto& list = Lists()[c];
  if (list.empty()) Refill(c);
  void* p = list.back();
  list.pop_back();
  SHELFSORT_UNPOISON(p, (c + 1) * kGrain);
  return p;
}

void BlockPool::Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(p);
    return;
  }
  const std::size_t c = ClassOf(size);
  Lists()[c].push_back(p);  // within the room Refill made: never allocates
  SHELFSORT_POISON(p, (c + 1) * kGrain);
}

std::size_t BlockPool::KeptBlocks() {
  std::size_t n = 0;
  for (const auto& l : Lists()) n += l.size();
  return n;
}

}  // namespace engine
