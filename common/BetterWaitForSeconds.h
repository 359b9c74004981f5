#pragma once
// Reusable waits for routines that wait often: each clock has a stack of wait objects that go back on
// their stack by themselves the first time they are found finished, so callers must not keep them.
#include <memory>
#include <vector>

class BetterWaitForSeconds {
 public:
  static constexpr int POOL_INITIAL_SIZE = 5;

  class WaitForSeconds {
   public:
    float waitUntil = 0.0f;
    bool keepWaiting();
  };
  class WaitForSecondsRealtime {
   public:
    float waitUntil = 0.0f;
    bool keepWaiting();
  };

  static WaitForSeconds* Wait(float seconds);
  static WaitForSecondsRealtime* WaitRealtime(float seconds);

  static std::vector<WaitForSeconds*>& waitForSecondsPool();
  static std::vector<WaitForSecondsRealtime*>& waitForSecondsRealtimePool();
  // How many wait objects exist in all, on the stacks or in flight.
  static std::size_t CreatedCount_();
  static void ResetStatics_();
};
