/*
 * A looping coroutine waits on the real-time clock and sets the status to Available after each
 * wait, so a status that was set back recovers at the next round.
 */
#include "monetization/RWStatusHandler.h"

#include "engine/core/Time.h"

namespace QuarnLoft::Monetization {

RWStatusHandler::RealtimeWait* RWStatusHandler::RealtimeWait::Restart() {
  until = engine::Time::realtimeAsDouble() + seconds;
  return this;
}

bool RWStatusHandler::RealtimeWait::keepWaiting() const { return engine::Time::realtimeAsDouble() < until; }

void RWStatusHandler::Setup() {
  if (_rwCheckCor) StopCoroutine(_rwCheckCor);
  _rwCheckCor = StartCoroutine(CheckRewardVideo());
}

void RWStatusHandler::SetRwStatus(RWStatus value) {
  if (value == _rwStatus) return;
  // Stored before the event is raised, so a listener that reads RwStatus() sees the new value.
  _rwStatus = value;
  OnRwStatusChange.Raise(value);
}

engine::Routine RWStatusHandler::CheckRewardVideo() {
  while (true) {
    co_await _checkRewardedWaitTime.Restart();
    if (_rwStatus != RWStatus::Available) SetRwStatus(RWStatus::Available);
  }
}

}  // namespace QuarnLoft::Monetization
