// The tests' counting allocator: every way onto the heap is counted exactly once, whoever calls it
// (our code, the C library), and nothing is counted when no counter runs. The tests that require
// frames to allocate nothing rely on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/AllocationCounter.h"

namespace {

using testsupport::AllocationCounter;

// Through volatile pointers, so that the optimiser cannot drop an allocation it sees freed.
void* (*volatile g_malloc)(std::size_t) = &std::malloc;
void* (*volatile g_calloc)(std::size_t, std::size_t) = &std::calloc;
void* (*volatile g_realloc)(void*, std::size_t) = &std::realloc;
void* (*volatile g_alignedAlloc)(std::size_t, std::size_t) = &std::aligned_alloc;
void (*volatile g_free)(void*) = &std::free;

// The same for new and delete, whose pairs an optimising compiler may also drop: the pointer escapes.
template <class T>
T* Escaped(T* p) {
  static T* volatile sink;
  sink = p;
  return sink;
}

TEST(AllocationCounterTest, EveryAllocatorIsCountedOnce) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::size_t allocations, frees, news;
    bool exact = true;  // a stream may take one more buffer on some C libraries
  };
  const std::vector<Case> cases = {
      {"malloc + free", [] { g_free(g_malloc(40)); }, 1, 1, 0},
      {"calloc + free", [] { g_free(g_calloc(4, 10)); }, 1, 1, 0},
      {"realloc grows a block", [] { g_free(g_realloc(g_realloc(nullptr, 8), 4000)); }, 2, 2, 0},
      {"aligned_alloc", [] { g_free(g_alignedAlloc(64, 128)); }, 1, 1, 0},
      {"new + delete", [] { delete Escaped(new std::string(100, 'x')); }, 2, 2, 2},  // the object and its text
      {"new[] + delete[]", [] { delete[] Escaped(new int[50]); }, 1, 1, 1},
      {"aligned new", [] {
         struct alignas(128) Wide { char bytes[128]; };
         auto keep = std::unique_ptr<Wide>(Escaped(new Wide));
       }, 1, 1, 1},
      {"a vector's growth", [] {
         std::vector<int> v;
         for (int i = 0; i < 5; ++i) Escaped((v.push_back(i), v.data()));  // capacities 1, 2, 4, 8
       }, 4, 4, 4},
      {"the C library's own (a stream)", [] {
         if (std::FILE* f = std::fopen("/dev/null", "r")) std::fclose(f);
       }, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    AllocationCounter counter;
    c.run();
    EXPECT_GE(counter.Count(), c.allocations) << c.name;
    EXPECT_GE(counter.Frees(), c.frees) << c.name;
    // Exactly once: the heap is reached through one counted call each (operator new is not counted
    // again under malloc).
    if (c.exact) {
      EXPECT_EQ(counter.Count(), c.allocations) << c.name;
      EXPECT_EQ(counter.Frees(), c.frees) << c.name;
      EXPECT_EQ(counter.NewCount(), c.news) << c.name;
      EXPECT_EQ(counter.HeldBytes(), 0) << c.name;
    }
  }
}

TEST(AllocationCounterTest, CountsOnlyWhileRunningAndOnEveryThread) {
  void* before = g_malloc(16);
  AllocationCounter counter;
  EXPECT_EQ(counter.Count(), 0u);
  void* kept = g_malloc(1000);
  EXPECT_EQ(counter.Count(), 1u);
  EXPECT_GE(counter.HeldBytes(), 1000);
  g_free(before);  // a block older than the counter still counts as given back
  EXPECT_EQ(counter.Frees(), 1u);
  std::thread([] { g_free(g_malloc(8)); }).join();
  EXPECT_GE(counter.Count(), 2u);  // the thread's block (and what starting a thread takes)
  counter.Restart();
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(counter.Frees(), 0u);
  g_free(kept);
  EXPECT_EQ(counter.Frees(), 1u);
  EXPECT_LT(counter.HeldBytes(), 0);
  EXPECT_TRUE(testsupport::AllocationCounterSeesMalloc());
}

}  // namespace
