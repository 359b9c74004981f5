/*
 * Runs callbacks after a period, once or repeatedly, on game time or unscaled time. Create appends
 * a timer to the current TimerManager's list, and that manager's Update calls Tick_, which counts
 * down, runs the action and re-arms or ends the timer. A timer runs only while it is in such a
 * list. Lookups by id search the current manager alone, whereas RemoveTimer goes through the
 * manager recorded in the timer.
 */
#include "common/Timer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Quarn::Loft::Utilities {

void Timer::InitIfNeeded() {
  if (_isInited && TimerManager::Instance()) return;
  TimerManager::Instance();
  _isInited = true;
}

std::shared_ptr<Timer> Timer::Create(std::function<void()> act, float period, const std::string& id,
                                     bool stopAllWithSameID, bool unscaled, int iterations, bool triggerImmediately) {
  InitIfNeeded();
  // Before the new timer joins the list, or it would be stopped along with its namesakes.
  if (stopAllWithSameID) StopAllTimers(id);
  auto t = std::make_shared<Timer>();
  t->action = std::move(act);
  t->functionID = id;
  t->useUnscaledDeltaTime = unscaled;
  t->iteration = iterations;
  if (triggerImmediately) {
    // Runs before the timer is listed, so GetTimer cannot find it yet, and outside RunGuarded, so
    // a throw reaches Create's caller and no timer is registered.
    if (t->action) t->action();
    --t->iteration;
  }
  t->interval = t->baseInterval = period;
  TimerManager* m = TimerManager::Instance();
  t->holder_ = m;
  m->_timers().push_back(t);
  return t;
}

std::shared_ptr<Timer> Timer::Create(std::function<void()> act, float period, int iterations, bool trigger) {
  return Create(std::move(act), period, "", false, false, iterations, trigger);
}

std::shared_ptr<Timer> Timer::Create(std::function<void()> act, float period, const std::string& id, int iterations,
                                     bool trigger) {
  return Create(std::move(act), period, id, false, false, iterations, trigger);
}

std::shared_ptr<Timer> Timer::Create(std::function<void()> act, float period, bool unscaled, const std::string& id,
                                     int iterations, bool trigger) {
  return Create(std::move(act), period, id, false, unscaled, iterations, trigger);
}

std::shared_ptr<Timer> Timer::Create(std::function<void()> act, float period, const std::string& id, bool stopAll,
                                     int iterations, bool trigger) {
  return Create(std::move(act), period, id, stopAll, false, iterations, trigger);
}

void Timer::StopTimer(const std::string& name) {
  if (auto t = GetTimer(name)) RemoveTimer(t);
}

void Timer::StopAllTimers(const std::string& name) {
  auto* m = TimerManager::Instance();
  // Remove erases from the manager's own list, which would invalidate a loop running over it.
  auto copy = m->_timers();
  for (auto& t : copy)
    if (t->functionID == name) m->Remove(t.get());
}

// Ids need not be unique: the earliest added match wins, so StopTimer ends just that one.
std::shared_ptr<Timer> Timer::GetTimer(const std::string& name) {
  for (auto& t : TimerManager::Instance()->_timers())
    if (t->functionID == name) return t;
  return nullptr;
}

bool Timer::IsFuncActive(const std::string& name) { return GetTimer(name) != nullptr; }

void Timer::RemoveTimer(const std::shared_ptr<Timer>& t) { RemoveTimer(t.get()); }
void Timer::RemoveTimer(const Timer* t) {
  if (!t) return;
  // From the list that holds it, which need not be the current manager's.
  if (TimerManager* m = t->holder_.Get()) m->Remove(t);
  else TimerManager::Instance()->Remove(t);
}

void Timer::DestroySelf() { RemoveTimer(this); }

namespace {
// One callback of a timer; a throw is logged with the timer named and stays inside it, so that the
// timer re-arms and the manager's other timers run this frame. Answers false on a throw.
template <class F>
bool RunGuarded(const Timer& t, const char* what, F& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    engine::Debug::Write(engine::LogType::Exception,
                         "Timer \"" + t.functionID + "\": its " + what + " threw: " + e.what(), nullptr,
                         engine::StackTrace::OfException(&e));
  } catch (...) {
    engine::Debug::LogException("Timer \"" + t.functionID + "\": its " + what + " threw an unknown exception");
  }
  return false;
}
}  // namespace

void Timer::Tick_(float gameDelta, float realDelta, TimerManager* holder) {
  holder_ = holder;
  // Create also writes only `interval`; a value differing from the mirror is how the countdown
  // learns of it.
  if (interval != mirrored_) left_ = interval;  // set from outside (SkipIntervalTo, a test)
  left_ -= static_cast<double>(useUnscaledDeltaTime ? realDelta : gameDelta);
  interval = mirrored_ = static_cast<float>(left_);
  if (!engine::Time::Reached(0.0, left_)) return;
  // The end comes one full period after the last action: with 2 iterations and period 1, the
  // action runs at 1 and 2 and the end callback at 3. A count that starts negative moves away from
  // zero, so the timer repeats until removed.
  if (iteration == 0) {
    if (OnTimerEnds) RunGuarded(*this, "end callback", OnTimerEnds);
    DestroySelf();
    return;
  }
  // As a component that throws twice is disabled, a timer whose action throws a second time is
  // stopped: one that throws every period would otherwise fill the log (and the error reports).
  if (action && !RunGuarded(*this, "action", action) && ++throws_ >= 2) {
    engine::Debug::LogError("Timer \"" + functionID + "\" threw again and is stopped");
    DestroySelf();
    return;
  }
  --iteration;
  // Adding keeps the overshoot, so periods do not drift: 0.25 late with period 1 leaves 0.75. An
  // `interval` written by the action is overwritten here, but a changed `baseInterval` counts at
  // once.
  left_ += static_cast<double>(baseInterval);
  interval = mirrored_ = static_cast<float>(left_);
}

void Timer::ResetStatics_() { _isInited = false; }

}  // namespace Quarn::Loft::Utilities

TimerManager* TimerManager::Instance() {
  if (!instance) {
    auto* go = engine::GameObject::Create("TimerManager");
    go->AddComponent<TimerManager>();  // OnEnable makes it the instance
  }
  return instance.Get();
}

// The manager enabled last becomes current; timers in an earlier one stay in its list.
void TimerManager::OnEnable() { instance = this; }

void TimerManager::Remove(const Quarn::Loft::Utilities::Timer* timer) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](auto& p) { return p.get() == timer; });
  if (it == timers_.end()) return;
  std::ptrdiff_t index = it - timers_.begin();
  timers_.erase(it);
  // Later timers have shifted down one place. With the cursor at 2, removing index 0 moves it to
  // 1, so the loop's increment lands on the timer formerly at 3 instead of skipping it.
  if (cursor_ >= 0 && index <= cursor_) --cursor_;
}

void TimerManager::Update() {
  const float game = engine::Time::deltaTime, real = engine::Time::unscaledDeltaTime;
  // The size is read anew each pass, so a timer created by a callback is ticked in this same
  // frame.
  for (cursor_ = 0; cursor_ < static_cast<std::ptrdiff_t>(timers_.size()); ++cursor_) {
    auto t = timers_[static_cast<std::size_t>(cursor_)];  // kept alive through its callbacks
    t->Tick_(game, real, this);
  }
  cursor_ = -1;
}
