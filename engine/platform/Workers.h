#pragma once
// Jobs run side by side, each in a process of its own where the platform has processes, so that a
// job that crashes ends alone and every job starts from the same state; one after another in this
// process where it has none.
#include <cstddef>
#include <functional>
#include <string>

namespace engine::platform {

class Workers {
 public:
  struct Outcome {
    bool finished = false;  // the job ran to its end and `text` is its answer
    std::string text;
    std::string failure;  // else why not: "crashed (signal 11)", "crashed (exit 3)"
  };
  // Runs job(i) for every i below `count`, at most `parallel` at a time; done(i, outcome) runs here,
  // in this process, as each job ends. A worker that cannot be started leaves its jobs to those
  // that run; false with `error` set when none can be (the jobs not started then are not run).
  static bool Run(std::size_t count, int parallel, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, Outcome)>& done, std::string& error);
};

}  // namespace engine::platform
