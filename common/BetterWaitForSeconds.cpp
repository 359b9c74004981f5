/*
 * Hands out reusable wait objects for game time and real time. Two vectors own every wait, while
 * two stacks hold plain pointers to the idle ones. A wait leaves its stack when requested and
 * returns either when keepWaiting first answers false or when its routine is stopped. It must
 * return exactly once per request, or two routines would share one object.
 */
#include "common/BetterWaitForSeconds.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace {
struct Pools {
  // Owners of every wait ever made; the stacks hold the idle ones.
  std::vector<std::unique_ptr<BetterWaitForSeconds::WaitForSeconds>> gameAll;
  std::vector<std::unique_ptr<BetterWaitForSeconds::WaitForSecondsRealtime>> realAll;
  std::vector<BetterWaitForSeconds::WaitForSeconds*> game;
  std::vector<BetterWaitForSeconds::WaitForSecondsRealtime*> real;
  Pools() { Fill(); }
  // Adds to what is there, so a reset has to drop the idle waits first.
  void Fill() {
    for (int i = 0; i < BetterWaitForSeconds::POOL_INITIAL_SIZE; ++i) {
      gameAll.push_back(std::make_unique<BetterWaitForSeconds::WaitForSeconds>());
      game.push_back(gameAll.back().get());
      realAll.push_back(std::make_unique<BetterWaitForSeconds::WaitForSecondsRealtime>());
      real.push_back(realAll.back().get());
    }
  }
};
Pools& P() {
  // Built on first use, with five waits per clock, so it does not depend on the order in which
  // statics are initialised.
  static Pools p;
  return p;
}
}  // namespace

bool BetterWaitForSeconds::WaitForSeconds::keepWaiting() {
  if (!engine::Time::Reached(engine::Time::timeAsDouble(), waitUntil)) return true;
  // From here the next Wait may re-arm this object, so the caller must not ask it again after a
  // false.
  P().game.push_back(this);
  return false;
}
// Takes the place of a finishing keepWaiting, never follows one.
void BetterWaitForSeconds::WaitForSeconds::OnWaitAbandoned() { P().game.push_back(this); }

bool BetterWaitForSeconds::WaitForSecondsRealtime::keepWaiting() {
  if (!engine::Time::Reached(engine::Time::realtimeAsDouble(), waitUntil)) return true;
  P().real.push_back(this);
  return false;
}
void BetterWaitForSeconds::WaitForSecondsRealtime::OnWaitAbandoned() { P().real.push_back(this); }

BetterWaitForSeconds::WaitForSeconds* BetterWaitForSeconds::Wait(float seconds) {
  auto& p = P();
  WaitForSeconds* w;
  // A sixth game wait while five are in flight finds the stack empty and creates another, which
  // joins the pool for good when it returns.
  if (p.game.empty()) {
    p.gameAll.push_back(std::make_unique<WaitForSeconds>());
    w = p.gameAll.back().get();
  } else {
    w = p.game.back();
    p.game.pop_back();
  }
  w->waitUntil = static_cast<float>(engine::Time::timeAsDouble() + static_cast<double>(seconds));
  return w;
}

BetterWaitForSeconds::WaitForSecondsRealtime* BetterWaitForSeconds::WaitRealtime(float seconds) {
  auto& p = P();
  WaitForSecondsRealtime* w;
  if (p.real.empty()) {
    p.realAll.push_back(std::make_unique<WaitForSecondsRealtime>());
    w = p.realAll.back().get();
  } else {
    w = p.real.back();
    p.real.pop_back();
  }
  w->waitUntil = static_cast<float>(engine::Time::realtimeAsDouble() + static_cast<double>(seconds));
  return w;
}

std::vector<BetterWaitForSeconds::WaitForSeconds*>& BetterWaitForSeconds::waitForSecondsPool() { return P().game; }
std::vector<BetterWaitForSeconds::WaitForSecondsRealtime*>& BetterWaitForSeconds::waitForSecondsRealtimePool() {
  return P().real;
}
std::size_t BetterWaitForSeconds::CreatedCount_() { return P().gameAll.size() + P().realAll.size(); }

namespace {
template <class W>
void DropIdle(std::vector<std::unique_ptr<W>>& all, std::vector<W*>& idle) {
  // Waits in flight are not on the idle stack, so they keep their owner. This must run before the
  // clear, which would leave nothing to match.
  std::erase_if(all, [&](const std::unique_ptr<W>& w) { return std::find(idle.begin(), idle.end(), w.get()) != idle.end(); });
  idle.clear();
}
}  // namespace

// With five game waits, two of them in flight, three are deleted and five added: seven exist, five
// idle, and the stack reaches seven when the two return.
void BetterWaitForSeconds::ResetStatics_() {
  auto& p = P();
  DropIdle(p.gameAll, p.game);
  DropIdle(p.realAll, p.real);
  p.Fill();
}
