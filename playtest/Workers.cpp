#include "playtest/Workers.h"

#include <algorithm>
#include <thread>

#include "engine/platform/Workers.h"

namespace tools {

int DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

bool RunInWorkers(std::size_t count, int workers, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, const std::string&, const std::string&)>& done,
                  std::string& error) {
  return engine::platform::Workers::Run(
      count, workers > 0 ? workers : DefaultWorkers(), job,
      [&](std::size_t i, engine::platform::Workers::Outcome o) { done(i, o.text, o.finished ? "" : o.failure); },
      error);
}

}  // namespace tools
