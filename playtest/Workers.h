#pragma once
// Runs jobs each in a worker process of its own (the platform's workers: engine/platform/Workers.h),
// a number of them at a time, and hands each job's answer back in this process.
#include <cstddef>
#include <functional>
#include <string>

namespace tools {

// job(i) runs in the worker and answers a text; done(i, text, crash) runs here as each worker ends,
// with `crash` empty when the worker answered and exited cleanly, else what became of it
// ("crashed (signal 11)"). Answers false (with `error`) when no worker could be started.
bool RunInWorkers(std::size_t count, int workers, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, const std::string& text, const std::string& crash)>& done,
                  std::string& error);

// The same, with a worker process running a share of consecutive jobs one after another (a process
// each costs more than many a job): at most `perWorker` jobs (0: up to 16, fewer towards the end so
// that every worker stays busy). Each job must start from the state it needs itself. The jobs of a
// share whose worker crashed are run again one process each, so that a crash is told of its job
// alone; done(i, ...) runs once per job, as for RunInWorkers.
bool RunSharesInWorkers(std::size_t count, int workers, int perWorker,
                        const std::function<std::string(std::size_t)>& job,
                        const std::function<void(std::size_t, const std::string& text, const std::string& crash)>& done,
                        std::string& error);

// Workers to run when none are asked for: one per core.
int DefaultWorkers();

}  // namespace tools
