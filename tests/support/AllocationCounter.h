#pragma once
// Counts heap allocations at malloc while a counter is running (on any thread), so that a test or a
// benchmark can require a frame to allocate nothing. The C allocation functions (malloc, calloc,
// realloc, reallocarray, the aligned forms, free) of the executable that links this are interposed:
// every caller is seen, the C library and SDL as well as our code, in the sanitizer build too. Each
// call forwards to the definition that would have served it otherwise. The global operator new and
// delete are routed to malloc and free, so that one new is one counted allocation in every build.
#include <cstddef>
#include <cstdint>

namespace testsupport {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations (a realloc to a non-zero size counts as one) since the start or the last Restart.
  std::size_t Count() const;
  // Blocks handed back to free (or realloc to size zero) in the same span.
  std::size_t Frees() const;
  // Bytes allocated minus bytes freed in the same span (the allocator's usable sizes): what the
  // span left held on the heap, less what it released of older blocks.
  std::int64_t HeldBytes() const;
  // Of Count, those made through the global operator new alone (what our C++ code asks for).
  std::size_t NewCount() const;
  void Restart();

 private:
  std::size_t allocations_;
  std::size_t news_;
  std::size_t frees_;
  std::int64_t bytes_;
};

// A check that the counting is wired at all: makes one allocation the optimiser cannot remove and
// answers whether a running counter saw it.
bool AllocationCounterSeesMalloc();

}  // namespace testsupport
