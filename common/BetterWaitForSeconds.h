#pragma once
// Reusable waits for routines that wait often: each clock has a stack of wait objects that go back on
// their stack by themselves the first time they are found finished, so callers must not keep them.
#include <memory>
#include <vector>

class BetterWaitForSeconds {
 public:
  static constexpr int POOL_INITIAL_SIZE = 5;

  // A routine stopped while it waits hands its wait back too (OnWaitAbandoned), so stops never
  // make the stacks grow.
  class WaitForSeconds {
   public:
    float waitUntil = 0.0f;
    bool keepWaiting();
    void OnWaitAbandoned();
  };
  class WaitForSecondsRealtime {
   public:
    float waitUntil = 0.0f;
    bool keepWaiting();
    void OnWaitAbandoned();
  };

  static WaitForSeconds* Wait(float seconds);
  static WaitForSecondsRealtime* WaitRealtime(float seconds);

  static std::vector<WaitForSeconds*>& waitForSecondsPool();
  static std::vector<WaitForSecondsRealtime*>& waitForSecondsRealtimePool();
  // How many wait objects exist in all, on the stacks or in flight.
  static std::size_t CreatedCount_();
  // Fresh stacks of POOL_INITIAL_SIZE; waits that routines are parked on stay alive and come back.
  static void ResetStatics_();
};
