#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TimerManager;

namespace Quarn::Loft::Utilities {

// A repeating callback driven by the TimerManager: fires `action` every `baseInterval` seconds,
// `iteration` times (negative: without end), then calls `OnTimerEnds` one period later.
class Timer {
 public:
  std::function<void()> action;
  std::function<void()> OnTimerEnds;
  float interval = 0.0f;
  float baseInterval = 0.0f;
  bool useUnscaledDeltaTime = false;
  int iteration = -1;
  std::string functionID;

  static std::shared_ptr<Timer> Create(std::function<void()> action, float interval, const std::string& functionID,
                                       bool stopAllWithSameID, bool useUnscaledDeltaTime, int iteration = -1,
                                       bool triggerImmediately = false);
  static std::shared_ptr<Timer> Create(std::function<void()> action, float interval, int iteration = -1,
                                       bool triggerImmediately = false);
  static std::shared_ptr<Timer> Create(std::function<void()> action, float interval, const std::string& functionID,
                                       int iteration = -1, bool triggerImmediately = false);
  static std::shared_ptr<Timer> Create(std::function<void()> action, float interval, bool useUnscaledTime,
                                       const std::string& functionID, int iteration = -1,
                                       bool triggerImmediately = false);
  static std::shared_ptr<Timer> Create(std::function<void()> action, float interval, const std::string& functionID,
                                       bool stopAllWithSameID, int iteration = -1, bool triggerImmediately = false);

  static void StopTimer(const std::string& _name);
  static void StopAllTimers(const std::string& _name);
  static std::shared_ptr<Timer> GetTimer(const std::string& _name);
  static bool IsFuncActive(const std::string& name);
  static void RemoveTimer(const std::shared_ptr<Timer>& funcTimer);
  static void RemoveTimer(const Timer* funcTimer);

  void DestroySelf();
  void SkipIntervalTo(float newInterval) { interval = newInterval; }
  void SetBaseInterval(float newBaseInterval) { baseInterval = newBaseInterval; }
  float GetBaseInterval() const { return baseInterval; }

  // One frame of this timer's clock; used by the manager that holds it.
  void Tick_(float gameDelta, float realDelta, TimerManager* holder);

  static void ResetStatics_();

 private:
  static void InitIfNeeded();
  static inline bool _isInited = false;
  // The time left, kept in double so that many small steps add up exactly enough to end on the
  // frame a wait of the same length ends (Time::Reached); `interval` mirrors it.
  double left_ = 0.0;
  float mirrored_ = 0.0f;
  int throws_ = 0;  // of its action
  // The manager whose list holds this timer (not always the current instance).
  engine::Ref<TimerManager> holder_;
  friend class ::TimerManager;
};

}  // namespace Quarn::Loft::Utilities

class TimerManager : public engine::Component {
 public:
  static TimerManager* Instance();
  std::vector<std::shared_ptr<Quarn::Loft::Utilities::Timer>>& _timers() { return timers_; }
  void Remove(const Quarn::Loft::Utilities::Timer* timer);

  void OnEnable() override;
  void Update() override;

  static void ResetStatics_() { instance = nullptr; }

 private:
  static inline engine::Ref<TimerManager> instance;
  std::vector<std::shared_ptr<Quarn::Loft::Utilities::Timer>> timers_;
  std::ptrdiff_t cursor_ = -1;  // index being updated during the frame's pass, -1 outside it
};
