#pragma once
// Helpers the records and the network code share: clock, language code, reachability, custom-data
// text, request signature and the SDK's files in the persistent data directory.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/net/SystemInfo.h"
#include "telemetry/models/CustomData.h"

namespace OrvoSDK {

class Utilities {
 public:
  static std::string BuildCustomJson(const DataModels::CustomData& c);
  // Lower-case hex HMAC-SHA256 of `data` keyed with `secretKey`.
  static std::string SignString(const std::string& data, const std::string& secretKey);
  // Milliseconds since 1970-01-01 UTC, from the wall clock (not the engine's per-frame clock, which
  // is capped and stops in the background).
  static int64_t Timestamp();
  // Seconds since the process started, from a monotonic clock.
  static double RealTimeSinceStartup();
  static std::string GetISOCODE(engine::SystemLanguage language);
  static std::string GetISOCODE(int language);
  static std::string ConnectionType();
  static bool IsConnected();
  // "[-]hh:mm:ss"
  static std::string FormatUtcOffset(int64_t seconds);
  // Round to `digits` decimals, ties to even.
  static double RoundHalfEven(double value, int digits);

  static void SaveToFile(const std::string& filename, const std::string& text);
  static std::optional<std::string> ReadFromFile(const std::string& filename);
  static bool IsFileExists(const std::string& filename);
  static void DeleteFile(const std::string& filename);
  // False when the file could not be written (the caller may keep what it would have dropped).
  static bool TrySaveToFile(const std::string& filename, const std::string& text);

  // No file: false. A file that does not parse: the "json_convert_error" event, false. Otherwise
  // true, with `obj` set unless the file was empty or unreadable.
  template <class T>
  static bool TryJsonConvertByFileName(const std::string& fileName, std::optional<T>& obj);

  static void PauseGame() {}
  static void ResumeGame() {}

  // Back to the wall clock.
  static void Reset_();
  // Tests: pin the clock so that Timestamp() = anchor + the engine's real time, which they move.
  static void SetClockAnchor_(int64_t unixMillisAtRealtimeZero);

 private:
  static void ReportConvertError(const std::string& fileName, const std::string& message);
  static bool IsBlank(const std::string& text);
};

template <class T>
bool Utilities::TryJsonConvertByFileName(const std::string& fileName, std::optional<T>& obj) {
  obj.reset();
  if (!IsFileExists(fileName)) return false;
  auto text = ReadFromFile(fileName);
  if (!text || IsBlank(*text)) return true;
  auto parsed = engine::ParseJson(*text);
  if (parsed.ok() && parsed.value->is_null()) return true;
  engine::JsonResult<T> r = parsed.ok() ? engine::FromJsonValue<T>(*parsed.value) : engine::JsonResult<T>{std::nullopt, parsed.error};
  if (!r.ok()) {
    ReportConvertError(fileName, r.error);
    return false;
  }
  obj = std::move(r.value);
  return true;
}

}  // namespace OrvoSDK
