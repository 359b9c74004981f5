/*
 * Runs a callback after a delay; an empty callback is skipped.
 */
#include "common/Helper.h"

engine::Routine Helper::InvokeAction(std::function<void()> action, float delay) {
  co_await engine::WaitForSeconds(delay);
  if (action) action();
  co_await engine::NextFrame();
}
