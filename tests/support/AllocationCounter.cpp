#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

// The definitions below are the executable's own, so the dynamic linker binds every caller of the
// process to them (the C library's internal calls and the sanitizer runtime's interceptors
// included); each one counts and then calls the definition that comes next in the search order: the
// sanitizer runtime's in the sanitizer build, the C library's otherwise.
namespace {

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);
using AlignedFn = void* (*)(std::size_t, std::size_t);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);
using UsableSizeFn = std::size_t (*)(void*);

struct Next {
  MallocFn malloc = nullptr;
  CallocFn calloc = nullptr;
  ReallocFn realloc = nullptr;
  FreeFn free = nullptr;
  AlignedFn aligned_alloc = nullptr;
  AlignedFn memalign = nullptr;
  PosixMemalignFn posix_memalign = nullptr;
  MallocFn valloc = nullptr;
  MallocFn pvalloc = nullptr;
  UsableSizeFn usable = nullptr;
};
Next g_next;
std::atomic<int> g_state{0};  // 0: not looked up, 1: looking up, 2: ready

std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_frees{0};
std::atomic<std::size_t> g_news{0};
std::atomic<std::int64_t> g_bytes{0};
std::atomic<int> g_counting{0};

// The look-up itself may allocate (the dynamic linker's own bookkeeping): such early blocks come
// from this arena and are never released. Each carries its size, for a later realloc.
alignas(std::max_align_t) unsigned char g_arena[64 * 1024];
std::atomic<std::size_t> g_arenaUsed{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool InArena(const void* p) {
  const auto* c = static_cast<const unsigned char*>(p);
  return c >= g_arena && c < g_arena + sizeof g_arena;
}
void* ArenaAllocate(std::size_t size) {
  const std::size_t need = kHeader + (size + kHeader - 1) / kHeader * kHeader;
  const std::size_t at = g_arenaUsed.fetch_add(need);
  if (at + need > sizeof g_arena) return nullptr;
  std::memcpy(g_arena + at, &size, sizeof size);
  return g_arena + at + kHeader;
}
std::size_t ArenaSize(const void* p) {
  std::size_t size = 0;
  std::memcpy(&size, static_cast<const unsigned char*>(p) - kHeader, sizeof size);
  return size;
}

template <class F>
F Find(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// False while the look-up runs (the caller then serves from the arena).
bool Ready() {
  int state = g_state.load(std::memory_order_acquire);
  if (state == 2) return true;
  int expected = 0;
  if (!g_state.compare_exchange_strong(expected, 1)) return g_state.load(std::memory_order_acquire) == 2;
  Next n;
  n.malloc = Find<MallocFn>("malloc");
  n.calloc = Find<CallocFn>("calloc");
  n.realloc = Find<ReallocFn>("realloc");
  n.free = Find<FreeFn>("free");
  n.aligned_alloc = Find<AlignedFn>("aligned_alloc");
  n.memalign = Find<AlignedFn>("memalign");
  n.posix_memalign = Find<PosixMemalignFn>("posix_memalign");
  n.valloc = Find<MallocFn>("valloc");
  n.pvalloc = Find<MallocFn>("pvalloc");
  n.usable = Find<UsableSizeFn>("malloc_usable_size");
  if (!n.malloc || !n.calloc || !n.realloc || !n.free || !n.memalign) std::abort();  // no allocator to forward to
  g_next = n;
  g_state.store(2, std::memory_order_release);
  return true;
}

// Out of line, so that a debugger can stop on a counted allocation and show who made it.
[[gnu::noinline]] void Counted(void* p) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_next.usable) g_bytes.fetch_add(static_cast<std::int64_t>(g_next.usable(p)), std::memory_order_relaxed);
}
inline void* Allocated(void* p) {
  if (p && g_counting.load(std::memory_order_relaxed) > 0) Counted(p);
  return p;
}
inline void Releasing(void* p) {
  if (!p || g_counting.load(std::memory_order_relaxed) == 0) return;
  g_frees.fetch_add(1, std::memory_order_relaxed);
  if (g_next.usable) g_bytes.fetch_sub(static_cast<std::int64_t>(g_next.usable(p)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  if (!Ready()) return ArenaAllocate(size);
  return Allocated(g_next.malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  if (!Ready()) return ArenaAllocate(count * size);  // the arena starts zeroed and is never reused
  return Allocated(g_next.calloc(count, size));
}

void free(void* p) noexcept {
  if (!p || InArena(p)) return;
  if (!Ready()) return;
  Releasing(p);
  g_next.free(p);
}

void* realloc(void* p, std::size_t size) noexcept {
  if (!Ready()) {
    void* q = ArenaAllocate(size);
    if (q && p) std::memcpy(q, p, std::min(size, ArenaSize(p)));
    return q;
  }
  if (p && InArena(p)) {
    void* q = malloc(size);
    if (q) std::memcpy(q, p, std::min(size, ArenaSize(p)));
    return q;
  }
  if (p && size == 0) {
    Releasing(p);
    return g_next.realloc(p, 0);
  }
  Releasing(p);
  return Allocated(g_next.realloc(p, size));
}

void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, bytes);
}

void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
  if (!Ready()) return nullptr;
  return Allocated(g_next.aligned_alloc ? g_next.aligned_alloc(align, size) : g_next.memalign(align, size));
}

void* memalign(std::size_t align, std::size_t size) noexcept {
  if (!Ready()) return nullptr;
  return Allocated(g_next.memalign(align, size));
}

int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
  if (!Ready()) return ENOMEM;
  if (!g_next.posix_memalign) return ENOMEM;
  const int result = g_next.posix_memalign(out, align, size);
  if (result == 0) Allocated(*out);
  return result;
}

void* valloc(std::size_t size) noexcept {
  if (!Ready()) return nullptr;
  return Allocated(g_next.valloc ? g_next.valloc(size) : g_next.memalign(4096, size));
}

void* pvalloc(std::size_t size) noexcept {
  if (!Ready()) return nullptr;
  return Allocated(g_next.pvalloc ? g_next.pvalloc(size) : g_next.memalign(4096, (size + 4095) / 4096 * 4096));
}

}  // extern "C"

// Every form of the global operator new goes to malloc (which counts it), delete to free. Without
// this the sanitizer runtime's own operator new would serve new unseen.
namespace {
void* NewNoThrow(std::size_t size) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p && g_counting.load(std::memory_order_relaxed) > 0) g_news.fetch_add(1, std::memory_order_relaxed);
  return p;
}
void* New(std::size_t size) {
  if (void* p = NewNoThrow(size)) return p;
  throw std::bad_alloc();
}
void* NewAligned(std::size_t size, std::align_val_t a) {
  const auto align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size ? 0 : align))) {
    if (g_counting.load(std::memory_order_relaxed) > 0) g_news.fetch_add(1, std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return NewAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return NewAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace testsupport {

AllocationCounter::AllocationCounter() {
  Restart();
  g_counting.fetch_add(1);
}
AllocationCounter::~AllocationCounter() { g_counting.fetch_sub(1); }
std::size_t AllocationCounter::Count() const { return g_allocations.load() - allocations_; }
std::size_t AllocationCounter::Frees() const { return g_frees.load() - frees_; }
std::int64_t AllocationCounter::HeldBytes() const { return g_bytes.load() - bytes_; }
std::size_t AllocationCounter::NewCount() const { return g_news.load() - news_; }
void AllocationCounter::Restart() {
  allocations_ = g_allocations.load();
  frees_ = g_frees.load();
  news_ = g_news.load();
  bytes_ = g_bytes.load();
}

bool AllocationCounterSeesMalloc() {
  // Through a volatile pointer, so that the pair below cannot be folded away.
  static void* (*volatile allocate)(std::size_t) = &std::malloc;
  AllocationCounter counter;
  void* p = allocate(24);
  const bool seen = counter.Count() == 1;
  std::free(p);
  return seen && counter.Frees() == 1;
}

}  // namespace testsupport
