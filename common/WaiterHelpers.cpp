/*
 * Hands out cached wait objects, creating each one the first time its duration is asked for, and
 * runs delayed actions on top of them.
 */
#include "common/WaiterHelpers.h"

namespace Main::Scripts::Utilities {

std::map<float, std::unique_ptr<engine::WaitForSeconds>>& WaiterHelpers::WaitDictionary() {
  static std::map<float, std::unique_ptr<engine::WaitForSeconds>> d;
  return d;
}

std::map<float, std::unique_ptr<engine::WaitForSecondsRealtime>>& WaiterHelpers::WaitRealTimeDictionary() {
  static std::map<float, std::unique_ptr<engine::WaitForSecondsRealtime>> d;
  return d;
}

const engine::WaitForSeconds& WaiterHelpers::GetWait(float duration) {
  auto& d = WaitDictionary();
  auto it = d.find(duration);
  if (it == d.end()) it = d.emplace(duration, std::make_unique<engine::WaitForSeconds>(duration)).first;
  return *it->second;
}

const engine::WaitForSecondsRealtime& WaiterHelpers::GetWaitRealTime(float duration) {
  auto& d = WaitRealTimeDictionary();
  auto it = d.find(duration);
  if (it == d.end()) it = d.emplace(duration, std::make_unique<engine::WaitForSecondsRealtime>(duration)).first;
  return *it->second;
}

// The action is taken by value, so the coroutine keeps its own copy across the wait. An empty
// action still waits out the delay.
engine::Routine WaiterHelpers::InvokeAction(std::function<void()> action, float delay) {
  co_await GetWait(delay);
  if (action) action();
}

// Destroys the cached objects, so references from GetWait and GetWaitRealTime must no longer be in
// use.
void WaiterHelpers::ResetStatics_() {
  WaitDictionary().clear();
  WaitRealTimeDictionary().clear();
}

}  // namespace Main::Scripts::Utilities
