#pragma once
// Frame-rate samples taken every 2 s of game time while a level is played, and the low-average
// report, once per level and device.
#include <cstddef>
#include <optional>
#include <vector>

namespace OrvoSDK {

class MonitoringSystem {
 public:
  static constexpr float FpsRecordPeriod = 2.0f;
  static constexpr double LowAverageFps = 30.0;
  static constexpr std::size_t kReservedSamples = 512;

  static inline bool isRecordFPSOn = false;
  static inline float nextFpsRecordTime = 0.0f;
  // Absent until the first level start. Capacity is kept between levels: sampling never allocates
  // on a resting frame.
  static inline std::optional<std::vector<double>> fpsRecords;

  static void ResetSystem();
  static void StartFPSCheckSystem();
  static void RecordFPS();
  static void ReportLowAverageFPSIfNeeded();

  // 1 / the last frame's unscaled duration, in single precision, to one decimal (ties to even).
  static double Sample();
  static void Reset_();
};

}  // namespace OrvoSDK
