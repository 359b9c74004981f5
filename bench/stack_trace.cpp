// What a stack trace costs: an error logged with a handler that leaves the trace unread (the common
// case: tests and game code that only count or show errors), one that reads it (the telemetry
// report, symbolised once per address and then cached), an info line for contrast, and the first
// symbolisation of a process (the debug information read), measured in a fresh child process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StackTrace.h"

namespace {

[[gnu::noinline]] void LogAnError() {
  engine::Debug::LogError("bench error");
  asm volatile("");
}

// A child process logs one error and reads its trace (or not, for the base): the first-read cost of
// a process. Registered first, so that no trace was read in this process before the fork.
void FreshProcess(benchmark::State& state, bool read) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine::Debug::echoToStderr = false;
      std::size_t chars = 0;
      engine::Application::logMessageReceived.Add(
          [&](const std::string&, const engine::StackTrace& t, engine::LogType) {
            chars += read ? t.str().size() : t.FrameCount();
          });
      LogAnError();
      ::_exit(chars > 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child read no trace");
  }
}
void BM_FreshProcessTraceUnread(benchmark::State& state) { FreshProcess(state, false); }
void BM_FreshProcessTraceRead(benchmark::State& state) { FreshProcess(state, true); }
BENCHMARK(BM_FreshProcessTraceUnread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FreshProcessTraceRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);


void BM_ErrorTraceUnread(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  std::size_t frames = 0;
  auto token = engine::Application::logMessageReceived.Add(
      [&](const std::string&, const engine::StackTrace& t, engine::LogType) { frames += t.FrameCount(); });
  for (auto _ : state) LogAnError();
  engine::Application::logMessageReceived.Remove(token);
  benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_ErrorTraceUnread);

void BM_ErrorTraceRead(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  std::size_t chars = 0;
  auto token = engine::Application::logMessageReceived.Add(
      [&](const std::string&, const engine::StackTrace& t, engine::LogType) { chars += t.str().size(); });
  for (auto _ : state) LogAnError();
  engine::Application::logMessageReceived.Remove(token);
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_ErrorTraceRead);

void BM_InfoLine(benchmark::State& state) {
  engine::Debug::echoToStderr = false;
  std::size_t n = 0;
  auto token = engine::Application::logMessageReceived.Add(
      [&](const std::string&, const engine::StackTrace&, engine::LogType) { ++n; });
  for (auto _ : state) engine::Debug::Log("bench info");
  engine::Application::logMessageReceived.Remove(token);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_InfoLine);

}  // namespace

BENCHMARK_MAIN();
