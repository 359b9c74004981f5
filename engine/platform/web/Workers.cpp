// A page has no processes of its own: the jobs run one after another, here.
#include "engine/platform/Workers.h"

#include <exception>
#include <utility>

namespace engine::platform {

bool Workers::Run(std::size_t count, int, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, Outcome)>& done, std::string&) {
  for (std::size_t i = 0; i < count; ++i) {
    Outcome outcome;
    try {
      outcome.text = job(i);
      outcome.finished = true;
    } catch (const std::exception& e) {
      outcome.failure = std::string("failed: ") + e.what();
    }
    done(i, std::move(outcome));
  }
  return true;
}

}  // namespace engine::platform
