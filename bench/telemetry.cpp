// Costs of the telemetry client's hot paths: one progression report built, written and signed; the
// queue: a report made and persisted, a save and rebuild and a launch's read with 1000 waiting, the
// memory it holds while the backend cannot be reached; and the SDK's share of a resting frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/core/GameObject.h"
#include "telemetry/MonitoringSystem.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/TelemetryReset.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"
#include "telemetry/models/CustomData.h"
#include "support/AllocationCounter.h"
#include "telemetry/models/OrvoRequest.h"

namespace {

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;

// A private data directory for the run, removed at the end.
struct DataDir {
  std::string path;
  DataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "shelfsort-bench-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) path = p;
    engine::Debug::echoToStderr = false;
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(path);
    engine::PlayerPrefs::Close_();
    ResetTelemetryStatics();
    OrvoBase::isLogModeActive = false;
    OrvoBase::appSecret = "bench-secret-0123456789";
    OrvoBase::baseUrl = "https://telemetry.example.test";
  }
  ~DataDir() {
    ResetTelemetryStatics();
    engine::PlayerPrefs::Close_();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

ProgressionData Filled() {
  ProgressionData p;
  p.user_id = "user-42";
  p.idfv = "0123456789abcdef0123456789abcdef";
  p.os_version = "Debian GNU/Linux 12 (bookworm)";
  p.type = "complete";
  p.level = "12";
  p.level_try_count = 3;
  p.level_duration = 48.3;
  CustomData c;
  c.AddObject("total_goal_count", 12);
  p.custom_data = Utilities::BuildCustomJson(c);
  return p;
}

// Serialise and sign a ready record: the per-report cost apart from reading the device.
void BM_ProgressionSerialiseAndSign(benchmark::State& state) {
  DataDir dir;
  ProgressionData p = Filled();
  for (auto _ : state) {
    OrvoRequest r(OrvoRequest::RequestType::PROGRESSION, p);
    std::string sig = Utilities::SignString(r.data, OrvoBase::AppSecret());
    benchmark::DoNotOptimize(sig);
  }
}
BENCHMARK(BM_ProgressionSerialiseAndSign);

// The whole report as the game makes it, on the main thread: the factory (device values, the
// persisted order counter), the custom data, the JSON and the signature.
void BM_ProgressionBuildSerialiseAndSign(benchmark::State& state) {
  DataDir dir;
  OrvoBase::CurrentSession();
  for (auto _ : state) {
    ProgressionData p = ProgressionData::CreateProgressionData();
    p.type = "complete";
    p.level_try_count = 3;
    CustomData c;
    c.AddObject("total_goal_count", 12);
    p.custom_data = Utilities::BuildCustomJson(c);
    OrvoRequest r(OrvoRequest::RequestType::PROGRESSION, p);
    std::string sig = Utilities::SignString(r.data, OrvoBase::AppSecret());
    benchmark::DoNotOptimize(sig);
  }
}
BENCHMARK(BM_ProgressionBuildSerialiseAndSign)->Unit(benchmark::kMicrosecond);

// The same report when it is the one that reserves the next block of orders (one in
// OrvoBase::DefaultOrderBlock): the durable write of the counter, which the mean above shares out.
void BM_ProgressionBuildSerialiseAndSignReservingOrders(benchmark::State& state) {
  DataDir dir;
  OrvoBase::CurrentSession();
  OrvoBase::orderBlock = 1;
  for (auto _ : state) {
    ProgressionData p = ProgressionData::CreateProgressionData();
    p.type = "complete";
    p.level_try_count = 3;
    CustomData c;
    c.AddObject("total_goal_count", 12);
    p.custom_data = Utilities::BuildCustomJson(c);
    OrvoRequest r(OrvoRequest::RequestType::PROGRESSION, p);
    std::string sig = Utilities::SignString(r.data, OrvoBase::AppSecret());
    benchmark::DoNotOptimize(sig);
  }
}
BENCHMARK(BM_ProgressionBuildSerialiseAndSignReservingOrders)->Unit(benchmark::kMicrosecond);

// A fresh queue: nothing in memory, no file.
void EmptyQueue(const DataDir& dir) {
  RequestQueueSystem::Reset_();
  std::error_code ec;
  std::filesystem::remove(dir.path + "/ORVO_REQUEST_QUEUE", ec);
}

// Reports made one per frame, each followed by the frame's end (where the queue reaches the file):
// the cost per report with `range(0)` reports made, from an empty queue. Flat when a report costs
// the same however many wait.
void BM_QueueReportsOnePerFrame(benchmark::State& state) {
  DataDir dir;
  const OrvoRequest one(OrvoRequest::RequestType::PROGRESSION, Filled());
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EmptyQueue(dir);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      RequestQueueSystem::AddToQueue(one);
      RequestQueueSystem::WriteFileIfChanged();
    }
  }
  state.counters["per_report"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueReportsOnePerFrame)->Arg(100)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Focus lost and regained with 1000 reports waiting (made as the game makes them, so already in
// the file): the save and the rebuild.
void BM_SaveAndRebuildQueue1000(benchmark::State& state) {
  DataDir dir;
  EmptyQueue(dir);
  const OrvoRequest one(OrvoRequest::RequestType::PROGRESSION, Filled());
  for (int i = 0; i < 1000; ++i) RequestQueueSystem::AddToQueue(one);
  RequestQueueSystem::WriteFileIfChanged();
  for (auto _ : state) {
    RequestQueueSystem::SaveQueues();
    RequestQueueSystem::RebuildQueue();
    if (RequestQueueSystem::failedRequestQueue.size() != 1000) state.SkipWithError("queue lost requests");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(dir.path + "/ORVO_REQUEST_QUEUE"));
}
BENCHMARK(BM_SaveAndRebuildQueue1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// A launch reading 1000 waiting reports from the file.
void BM_LaunchReadsQueue1000(benchmark::State& state) {
  DataDir dir;
  EmptyQueue(dir);
  const OrvoRequest one(OrvoRequest::RequestType::PROGRESSION, Filled());
  for (int i = 0; i < 1000; ++i) RequestQueueSystem::AddToQueue(one);
  RequestQueueSystem::SaveQueues();
  for (auto _ : state) {
    RequestQueueSystem::Reset_();
    RequestQueueSystem::RebuildQueue();
    if (RequestQueueSystem::failedRequestQueue.size() != 1000) state.SkipWithError("queue lost requests");
  }
}
BENCHMARK(BM_LaunchReadsQueue1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The heap the queue holds after `range(0)` reports made while the backend cannot be reached (the
// open request failed, so nothing leaves), one per frame, and the file's size.
void BM_MemoryWhileUnreachable(benchmark::State& state) {
  DataDir dir;
  const OrvoRequest one(OrvoRequest::RequestType::PROGRESSION, Filled());
  Orvo::isInit = true;
  OrvoNetwork::isOpenRequestSuccess = false;
  std::size_t held = 0;
  for (auto _ : state) {
    EmptyQueue(dir);
    testsupport::AllocationCounter counter;  // every heap allocation at malloc, and the bytes held
    for (int64_t i = 0; i < state.range(0); ++i) {
      RequestQueueSystem::AddToQueue(one);
      RequestQueueSystem::ProcessQueues(false);
      RequestQueueSystem::WriteFileIfChanged();
    }
    held = static_cast<std::size_t>(std::max<std::int64_t>(0, counter.HeldBytes()));
  }
  state.counters["heap_bytes"] = static_cast<double>(held);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(dir.path + "/ORVO_REQUEST_QUEUE"));
  EmptyQueue(dir);
}
BENCHMARK(BM_MemoryWhileUnreachable)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One resting frame of the SDK as the engine runs it: the frame-rate sampler and the queue's
// per-frame work (send, retry scan, open retry, file check) with nothing queued, the SDK
// initialised and a level being played. It should allocate nothing.
void BM_RestingFrame(benchmark::State& state) {
  DataDir dir;
  auto* go = engine::GameObject::Create("Orvo", nullptr, false);
  auto* orvo = go->AddComponentWith<Orvo>([](Orvo& o) { o.initManually = true; });
  go->SetActive(true);
  Orvo::isInit = true;
  OrvoNetwork::isOpenRequestSuccess = true;
  MonitoringSystem::ResetSystem();
  MonitoringSystem::StartFPSCheckSystem();
  MonitoringSystem::fpsRecords->reserve(4096);
  orvo->LateUpdate();  // the first frame reads the queue's file
  testsupport::AllocationCounter counter;  // the resting frame must make none
  std::size_t frames = 0;
  for (auto _ : state) {
    orvo->Update();
    orvo->LateUpdate();
    ++frames;
  }
  const std::size_t allocations = counter.Count();
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  engine::Engine::Reset();
}
BENCHMARK(BM_RestingFrame);

}  // namespace

BENCHMARK_MAIN();
