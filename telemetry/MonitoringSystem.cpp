/*
 * Gathers rounded frame-rate samples from a level's start until it ends or pauses, then sends a
 * report if their mean is low. StartFPSCheckSystem must run before RecordFPS can sample, as it
 * creates the list and raises the flag.
 */
#include "telemetry/MonitoringSystem.h"

#include <numeric>

#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/ProgressionTracker.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

namespace OrvoSDK {

double MonitoringSystem::Sample() {
  const float dt = engine::Time::unscaledDeltaTime;
  if (!(dt > 0.0f)) return 0.0;  // no frame measured yet
  const float fps = 1.0f / dt;
  return Utilities::RoundHalfEven(static_cast<double>(fps), 1);
}

void MonitoringSystem::ResetSystem() {
  isRecordFPSOn = false;
  if (fpsRecords) fpsRecords->clear();
  else fpsRecords.emplace();
}

void MonitoringSystem::StartFPSCheckSystem() {
  if (!fpsRecords) fpsRecords.emplace();
  // Room for a long level's samples at once (17 minutes), so that a frame taking one never grows the list.
  fpsRecords->reserve(kReservedSamples);
  // The first sample is taken at once, so a level that ends within two seconds still has one to
  // average.
  fpsRecords->push_back(Sample());
  nextFpsRecordTime = engine::Time::time + FpsRecordPeriod;
  isRecordFPSOn = true;
}

void MonitoringSystem::RecordFPS() {
  if (!isRecordFPSOn || engine::Time::time <= nextFpsRecordTime) return;
  // Steps from the old deadline, not from the present time, so a late frame does not shift the
  // schedule; after a long gap, successive frames sample until it has caught up.
  nextFpsRecordTime += FpsRecordPeriod;
  fpsRecords->push_back(Sample());
}

void MonitoringSystem::ReportLowAverageFPSIfNeeded() {
  if (!fpsRecords || fpsRecords->empty()) return;
  isRecordFPSOn = false;
  const double mean = std::accumulate(fpsRecords->begin(), fpsRecords->end(), 0.0) / static_cast<double>(fpsRecords->size());
  const double average = Utilities::RoundHalfEven(mean, 1);
  const std::string key = "low_avg_fps_" + ProgressionTracker::GetPlayerLevel() + "_reported";
  // Exactly 30.0 is not low: samples of 20 and 30 average 25.0 and are reported, while 29 and 31
  // send nothing.
  if (average >= LowAverageFps || engine::PlayerPrefs::HasKey(key)) {
    ResetSystem();
    return;
  }
  DataModels::FPSData data;
  data.fps = average;
  OrvoBase::MonitoringData("low_avg_fps", data.ToJson());
  engine::PlayerPrefs::SetInt(key, 1);
  ResetSystem();
}

void MonitoringSystem::Reset_() {
  isRecordFPSOn = false;
  nextFpsRecordTime = 0.0f;
  fpsRecords.reset();
}

}  // namespace OrvoSDK
