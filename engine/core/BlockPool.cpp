#include "engine/core/BlockPool.h"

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
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = BlockPool::kLargest / kGrain;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// The free blocks are listed outside themselves, so that a kept block can stay poisoned under the
// address checker and a stray use of a freed routine frame is still reported.
std::array<std::vector<void*>, kClasses>& Lists() {
  static auto* lists = new std::array<std::vector<void*>, kClasses>();  // outlives every static
  return *lists;
}
}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  auto& list = Lists()[c];
  if (list.empty()) return ::operator new((c + 1) * kGrain);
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
  try {
    Lists()[c].push_back(p);
  } catch (...) {
    ::operator delete(p);
    return;
  }
  SHELFSORT_POISON(p, (c + 1) * kGrain);
}

std::size_t BlockPool::KeptBlocks() {
  std::size_t n = 0;
  for (const auto& l : Lists()) n += l.size();
  return n;
}

}  // namespace engine
