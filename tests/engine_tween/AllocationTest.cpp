// Counts heap allocations made while tweens run. The replacement operators below serve this whole
// test executable; they only add a counter to the usual malloc and free.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "support/Headless.h"

namespace {
// Atomic because operator new may be called from any thread; relaxed order is enough for a bare
// count. Its constant initial value is in place before dynamic initialisers run, and those may
// already allocate.
std::atomic<long> g_allocations{0};

// A request for 0 bytes is raised to 1, since malloc(0) may return null and that would be taken
// here for a failure.
void* Allocate(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// The nothrow forms report failure by returning null, so they cannot go through Allocate, which
// throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
// All the delete forms end in free because all the new forms above take their memory from malloc;
// the two sides must change together.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace engine;

class AllocationTest : public testsupport::HeadlessTest {};

TEST_F(AllocationTest, RunningTweensAllocateNothingPerFrame) {
  float money = 0.0f;
  glm::vec4 colour{1.0f};
  int updates = 0;
  for (int i = 0; i < 20; ++i) {
    Transform* t = GameObject::Create("item")->transform();
    LocalMoveTo(t, {1, 2, 3}, 2.0f).SetEase(Ease::OutBack).SetLink(t->gameObject());
    LocalJumpTo(t, {0, 0, 1}, 4.0f, 2, 2.0f).SetEase(Ease::InOutSine);
    ScaleTo(t, 2.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetId("pulse");
    PunchScale(t, glm::vec3(0.4f), 2.0f, 8, 0.5f);
    ShakeRotation(t, 2.0f, 20.0f, 10, 90.0f, true);
    LocalRotateTo(t, {0, 0, 360}, 0.7f, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental);
    RotateTo(t, {0, 90, 0}, 2.0f).SetDelay(0.2f).SetUpdate(true);
    SweepEulerAngles(t, glm::vec3(0.0f), {0, 0, 180}, 2.0f);
    Tweens::To([&] { return money; }, [&](float v) { money = v; }, 100.0f, 2.0f).OnUpdate([&] { ++updates; });
    Tweens::To([&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, glm::vec4(0.0f), 2.0f)
        .SetEase([](float x) { return x * x; });
  }
  RunFrames(1);  // every tween takes its start value
  // Read after set-up and the first frame, whose allocations are allowed. The difference covers
  // the whole process, not just the tween code.
  long before = g_allocations.load();
  RunFrames(30);
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Shows that tweens really ran; an idle system would also allocate nothing.
  EXPECT_GT(updates, 0);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 200);
}

}  // namespace
