#include "engine/routine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
using detail::RoutineState;
using detail::WaitKind;

std::shared_ptr<RoutineState> NewState() {
  return std::allocate_shared<RoutineState>(BlockPoolAllocator<RoutineState>());
}

std::vector<std::shared_ptr<RoutineState>>& List() {
  static std::vector<std::shared_ptr<RoutineState>> list;
  return list;
}
std::uint64_t g_seq = 0;
bool g_inEndOfFrame = false;
int g_holds = 0;

// (waiter, the routine it waited for) pairs released while resumes were held.
std::vector<std::pair<std::shared_ptr<RoutineState>, std::shared_ptr<RoutineState>>>& HeldWaiters() {
  static std::vector<std::pair<std::shared_ptr<RoutineState>, std::shared_ptr<RoutineState>>> held;
  return held;
}


// (awaited routine, waiter) pairs, in the order the waits began.
std::vector<std::pair<RoutineState*, std::shared_ptr<RoutineState>>>& WaiterTable() {
  static std::vector<std::pair<RoutineState*, std::shared_ptr<RoutineState>>> table;
  return table;
}
}  // namespace

namespace {
void LogWaitThrew(const detail::RoutineState& s, const std::exception_ptr& thrown) {
  const Object* owner = s.owner && !s.OwnerGone() ? s.owner : nullptr;
  const std::string who = owner ? " of '" + owner->GetName() + "'" : "";
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    Debug::Write(LogType::Exception, "Routine" + who + ": its wait threw: " + e.what() + "; the routine is ended", owner,
                 StackTrace::OfException(&e));
  } catch (...) {
    Debug::Write(LogType::Exception, "Routine" + who + ": its wait threw an unknown exception; the routine is ended",
                 owner, StackTrace::Capture());
  }
}
}  // namespace

// Rethrows to sort the exception by type, then swallows it. The coroutine goes on to its final
// suspend, so Resume finishes it and its waiters continue as after a normal end.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::Write(LogType::Exception, std::string("Routine threw: ") + e.what(), nullptr, StackTrace::OfException(&e));
  } catch (...) {
    Debug::LogException("Routine threw an unknown exception");
  }
}

// Resets what the previous wait left behind, so callers must fill in their own fields after this
// call, not before.
detail::SuspendAwaiter Routine::promise_type::Begin(detail::WaitKind kind) {
  auto& w = state->wait;
  w.kind = kind;
  w.frame = Time::frameCount;
  w.predicate = nullptr;
  w.object = nullptr;
  w.keep = nullptr;
  w.abandon = nullptr;
  w.other.reset();
  w.until = 0;
  return {};
}

detail::SuspendAwaiter Routine::promise_type::await_transform(NextFrameWait) { return Begin(WaitKind::NextFrame); }

detail::SuspendAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  auto a = Begin(WaitKind::Seconds);
  // Stored as an absolute deadline: 0.5 seconds awaited at time 10 is due on the first later frame
  // where the clock has reached 10.5.
  state->wait.until = Time::timeAsDouble() + static_cast<double>(w.seconds);
  return a;
}

detail::SuspendAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  auto a = Begin(WaitKind::Realtime);
  state->wait.until = Time::realtimeAsDouble() + static_cast<double>(w.seconds);
  return a;
}

detail::SuspendAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  auto a = Begin(WaitKind::Until);
  state->wait.predicate = std::move(w.predicate);
  return a;
}

detail::SuspendAwaiter Routine::promise_type::await_transform(WaitWhile w) {
  auto a = Begin(WaitKind::While);
  state->wait.predicate = std::move(w.predicate);
  return a;
}

detail::SuspendAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
  // Due needs frameCount above wait.frame. Awaited in frame 7, storing 6 lets it end at the close
  // of 7; awaited within that closing stage, storing 7 holds it until 8.
  auto a = Begin(WaitKind::EndOfFrame);
  // Awaited inside the end-of-frame stage itself: the next frame's end.
  if (g_inEndOfFrame) state->wait.frame = Time::frameCount;
  else state->wait.frame = Time::frameCount - 1;
  return a;
}

detail::SuspendAwaiter Routine::promise_type::AwaitCustom(void* object, bool (*keep)(void*), void (*abandon)(void*)) {
  auto a = Begin(WaitKind::Custom);
  state->wait.object = object;
  state->wait.keep = keep;
  state->wait.abandon = abandon;
  return a;
}

Routine::promise_type::MaybeSuspend Routine::promise_type::await_transform(const Coroutine& other) {
  const auto& os = other.State_();
  // An empty handle or an ended routine would never wake the waiter, so the body carries on
  // without suspending.
  if (!os || os->done) return {true};
  Begin(WaitKind::Other);
  state->wait.other = os;
  WaiterTable().emplace_back(os.get(), state->self.lock());
  return {false};
}

Routine::promise_type::MaybeSuspend Routine::promise_type::await_transform(Routine&& nested) {
  auto h = nested.Release_();
  if (!h) return {true};
  // Started on the same owner, and tied to this routine: stopping this one stops it.
  auto child = NewState();
  child->SetOwner(state->owner, state->ownerBlock);
  state->nested = child;
  Coroutine handle = Routines::Launch(child, h);
  auto r = await_transform(handle);
  // The child already ended during Launch, so there is nothing left to stop along with this
  // routine.
  if (r.ready) state->nested.reset();
  return r;
}

Coroutine Routines::Start(Routine routine, Component* owner) {
  auto h = routine.Release_();
  if (!h) return {};
  auto s = NewState();
  s->SetOwner(owner, owner ? owner->RefBlock_() : nullptr);
  return Launch(s, h);
}

Coroutine Routines::Launch(const std::shared_ptr<RoutineState>& s, coro::coroutine_handle<Routine::promise_type> h) {
  s->self = s;
  s->handle = h;
  s->promise = &h.promise();
  h.promise().state = s.get();
  s->seq = ++g_seq;
  List().push_back(s);
  Resume(s);
  return Coroutine(s);
}

void Routines::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  s->running = true;
  // Cleared before the body continues, so that Finish does not report a completed custom wait as
  // abandoned.
  s->wait.kind = WaitKind::None;
  s->handle.resume();
  s->running = false;
  // The final suspend keeps an ended frame alive, which is what allows done() to be asked here.
  if (s->stopRequested || s->handle.done()) Finish(s);
}

void Routines::Finish(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  s->done = true;
  // What it awaits by starting it goes first: it may write into this routine's frame.
  if (auto nested = std::move(s->nested)) Stop(Coroutine(nested));
  if (s->wait.kind == WaitKind::Custom && s->wait.abandon) {
    auto abandon = std::exchange(s->wait.abandon, nullptr);
    abandon(s->wait.object);
  }
  s->wait.kind = WaitKind::None;
  if (s->handle) {
    auto h = std::exchange(s->handle, nullptr);
    h.destroy();
  }
  s->wait.predicate = nullptr;
  s->wait.other.reset();
  // Resume the routines that waited for this one, in the order they began waiting.
  auto& table = WaiterTable();
  std::vector<std::shared_ptr<RoutineState>> ready;
  for (auto it = table.begin(); it != table.end();) {
    if (it->first == s.get()) {
      ready.push_back(std::move(it->second));
      it = table.erase(it);
    } else {
      ++it;
    }
  }
  if (g_holds > 0) {
    for (auto& w : ready) HeldWaiters().emplace_back(std::move(w), s);
    return;
  }
  for (auto& w : ready)
    if (!w->done && w->wait.kind == WaitKind::Other && w->wait.other == s) Resume(w);
}

Routines::HoldResumes::HoldResumes() { ++g_holds; }

Routines::HoldResumes::~HoldResumes() {
  if (--g_holds > 0) return;
  // Resumed in the order they were released; one may stop or release others, so the list is taken
  // one at a time.
  auto& held = HeldWaiters();
  for (std::size_t i = 0; i < held.size(); ++i) {
    auto [w, awaited] = held[i];
    if (!w->done && w->wait.kind == WaitKind::Other && w->wait.other == awaited) Resume(w);
  }
  held.clear();
}

void Routines::Stop(const Coroutine& handle) {
  const auto& s = handle.State_();
  if (!s || s->done) return;
  // The flag is acted on once the body suspends or the wait's test returns.
  if (s->running) s->stopRequested = true;
  else Finish(s);
}

void Routines::StopAllOf(const Component* owner) {
  auto& list = List();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Held only when stopped (stopping may start routines that grow the list): every destroyed
    // component asks, and a hold for each routine it passes cost more than the rest of the walk.
    if (list[i]->owner != owner || list[i]->done) continue;
    auto s = list[i];
    Stop(Coroutine(s));
  }
}

void Routines::StopAll() {
  auto& list = List();
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto s = list[i];
    if (!s->done) Stop(Coroutine(s));
  }
  Compact();
  WaiterTable().clear();
}

// A routine whose owner lives, waiting for a frame or a time not yet come: nothing of its own is
// asked, so the frame's pass leaves it without holding it.
bool Routines::WaitsUntested(const RoutineState& s) {
  if (s.stopRequested || s.OwnerGone()) return false;
  const auto& w = s.wait;
  if (Time::frameCount <= w.frame) return true;
  switch (w.kind) {
    case WaitKind::Seconds: return !Time::Reached(Time::timeAsDouble(), w.until);
    case WaitKind::Realtime: return !Time::Reached(Time::realtimeAsDouble(), w.until);
    case WaitKind::EndOfFrame:
    case WaitKind::Other: return true;  // resumed at the end of the frame, or when the awaited one ends
    default: return false;
  }
}

bool Routines::Due(RoutineState& s, bool endOfFrame) {
  const auto& w = s.wait;
  if (endOfFrame) return w.kind == WaitKind::EndOfFrame && Time::frameCount > w.frame;
  // A wait begun in this frame is not due yet, so a routine resumed or started during RunFrame
  // takes no second step in the same pass.
  if (Time::frameCount <= w.frame) return false;
  switch (w.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return Time::Reached(Time::timeAsDouble(), w.until);
    case WaitKind::Realtime: return Time::Reached(Time::realtimeAsDouble(), w.until);
    case WaitKind::Until: return !w.predicate || w.predicate();
    case WaitKind::While: return !w.predicate || !w.predicate();
    case WaitKind::Custom: return !w.keep(w.object);
    // Reached by EndOfFrame, which has its own stage above, and by Other, which Finish wakes.
    default: return false;
  }
}

void Routines::RunFrame() {
  auto& list = List();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->done || list[i]->running || WaitsUntested(*list[i])) continue;
    auto s = list[i];
    if (s->OwnerGone()) {
      Finish(s);
      continue;
    }
    // A wait's own test may stop this routine (or destroy its owner): the stop waits until the
    // test has returned, so the test is never freed while it runs.
    s->running = true;
    bool due = false;
    bool threw = false;
    try {
      due = Due(*s, false);
    } catch (...) {
      // A wait's test that throws ends its routine, as a throw in the routine's body does.
      threw = true;
      LogWaitThrew(*s, std::current_exception());
    }
    s->running = false;
    if (s->stopRequested || threw) Finish(s);
    else if (due) Resume(s);
  }
  Compact();
}

void Routines::RunEndOfFrame() {
  g_inEndOfFrame = true;
  auto& list = List();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Due(..., true) runs no test of the routine's own, so only a routine due is held.
    if (list[i]->done || list[i]->running || !Due(*list[i], true)) continue;
    auto s = list[i];
    Resume(s);
  }
  g_inEndOfFrame = false;
  Compact();
}

// The frame stages call this after their loops, as erasing earlier would shift the indexes they
// walk.
void Routines::Compact() {
  auto& list = List();
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& s) { return s->done; }), list.end());
}

std::size_t Routines::Count() {
  std::size_t n = 0;
  // Ended routines can stay listed until Compact, so the list's size would count too many.
  for (auto& s : List())
    if (!s->done) ++n;
  return n;
}

}  // namespace engine
