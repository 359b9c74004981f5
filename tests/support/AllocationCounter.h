#pragma once
// Counts heap allocations made through operator new while a counter is running (on any thread),
// so that a test can require a frame to allocate nothing.
#include <cstddef>

namespace testsupport {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t Count() const;
  void Restart();

 private:
  std::size_t start_;
};

}  // namespace testsupport
