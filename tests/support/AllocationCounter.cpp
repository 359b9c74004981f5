/*
 * Replaces the program's global operator new and delete so that heap allocations can be counted
 * while an AllocationCounter exists. One atomic keeps a running total that is not reset, the other
 * the number of live counters. A counter remembers the total at its start and reports the
 * difference, so several may overlap.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_allocations{0};
std::atomic<int> g_counting{0};

// Out of line, so that a debugger can stop on a counted allocation and show who made it.
[[gnu::noinline]] void Counted() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

void* Allocate(std::size_t size, std::size_t align) {
  if (g_counting.load(std::memory_order_relaxed) > 0) Counted();
  // malloc(0) may return null, which would be mistaken for a failed allocation below.
  if (size == 0) size = 1;
  // aligned_alloc is given a size rounded up to a multiple of the alignment, so 10 bytes at
  // alignment 64 become 64.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

// Every form of the global operator new goes through the counter; delete goes back to free.
void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
// Turns bad_alloc into null, because an exception leaving a noexcept function would end the
// program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
// Memory from malloc and from aligned_alloc is released by free alike, so the forms below can
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace testsupport {

AllocationCounter::AllocationCounter() : start_(g_allocations.load()) { g_counting.fetch_add(1); }
AllocationCounter::~AllocationCounter() { g_counting.fetch_sub(1); }
std::size_t AllocationCounter::Count() const { return g_allocations.load() - start_; }
void AllocationCounter::Restart() { start_ = g_allocations.load(); }

}  // namespace testsupport
