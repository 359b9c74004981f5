#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/routine/Routine.h"
#include "monetization/RWStatus.h"

namespace QuarnLoft::Monetization {

// Tells whoever listens whether a rewarded video can be shown. With no ad network attached the
// status turns Available once the check has been started, and stays so.
class RWStatusHandler : public engine::Component {
 public:
  engine::Event<RWStatus> OnRwStatusChange;

  // Starts the status check (again, if it was running).
  void Setup();
  RWStatus RwStatus() const { return _rwStatus; }
  // A different value is stored and announced; the same value changes nothing.
  void SetRwStatus(RWStatus value);
  bool IsChecking() const { return _rwCheckCor.IsRunning(); }

 private:
  // A real-time wait made once and started again before every use.
  struct RealtimeWait {
    double seconds = 0.1;
    double until = 0.0;
    RealtimeWait* Restart();
    bool keepWaiting() const;
  };

  engine::Routine CheckRewardVideo();

  RWStatus _rwStatus = RWStatus::Unavailable;
  engine::Coroutine _rwCheckCor;
  RealtimeWait _checkRewardedWaitTime;
};

}  // namespace QuarnLoft::Monetization
