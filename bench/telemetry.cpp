// Costs of the telemetry client's hot paths: one progression report built, written and signed, and
// the queue file written and read back with 1000 requests in it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/TelemetryReset.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"
#include "telemetry/models/CustomData.h"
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

// The whole report as the game makes it: the factory (device values, the persisted order counter),
// the custom data, the JSON and the signature.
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

// Focus lost and regained with 1000 unsent requests: the file written atomically, then read back.
void BM_SaveAndRebuildQueue1000(benchmark::State& state) {
  DataDir dir;
  std::vector<OrvoRequest> requests;
  OrvoRequest one(OrvoRequest::RequestType::PROGRESSION, Filled());
  for (int i = 0; i < 1000; ++i) requests.push_back(one);
  std::size_t bytes = 0;
  for (auto _ : state) {
    RequestQueueSystem::failedRequestQueue = requests;
    RequestQueueSystem::SaveQueues();
    RequestQueueSystem::RebuildQueue();
    if (RequestQueueSystem::failedRequestQueue.size() != 1000) state.SkipWithError("queue lost requests");
    bytes = std::filesystem::file_size(dir.path + "/ORVO_REQUEST_QUEUE");
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndRebuildQueue1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
