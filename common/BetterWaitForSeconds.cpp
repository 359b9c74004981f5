#include "common/BetterWaitForSeconds.h"

#include "engine/core/Time.h"

namespace {
struct Pools {
  // Owners of every wait ever made; the stacks hold the idle ones.
  std::vector<std::unique_ptr<BetterWaitForSeconds::WaitForSeconds>> gameAll;
  std::vector<std::unique_ptr<BetterWaitForSeconds::WaitForSecondsRealtime>> realAll;
  std::vector<BetterWaitForSeconds::WaitForSeconds*> game;
  std::vector<BetterWaitForSeconds::WaitForSecondsRealtime*> real;
  Pools() { Fill(); }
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
  static Pools p;
  return p;
}
}  // namespace

bool BetterWaitForSeconds::WaitForSeconds::keepWaiting() {
  if (engine::Time::time < waitUntil) return true;
  P().game.push_back(this);
  return false;
}

bool BetterWaitForSeconds::WaitForSecondsRealtime::keepWaiting() {
  if (engine::Time::realtimeSinceStartup < waitUntil) return true;
  P().real.push_back(this);
  return false;
}

BetterWaitForSeconds::WaitForSeconds* BetterWaitForSeconds::Wait(float seconds) {
  auto& p = P();
  WaitForSeconds* w;
  if (p.game.empty()) {
    p.gameAll.push_back(std::make_unique<WaitForSeconds>());
    w = p.gameAll.back().get();
  } else {
    w = p.game.back();
    p.game.pop_back();
  }
  w->waitUntil = engine::Time::time + seconds;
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
  w->waitUntil = engine::Time::realtimeSinceStartup + seconds;
  return w;
}

std::vector<BetterWaitForSeconds::WaitForSeconds*>& BetterWaitForSeconds::waitForSecondsPool() { return P().game; }
std::vector<BetterWaitForSeconds::WaitForSecondsRealtime*>& BetterWaitForSeconds::waitForSecondsRealtimePool() {
  return P().real;
}
std::size_t BetterWaitForSeconds::CreatedCount_() { return P().gameAll.size() + P().realAll.size(); }

void BetterWaitForSeconds::ResetStatics_() { P() = Pools(); }
