#pragma once
// The live remote configuration, its cache file and its typed look-ups.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/models/Responses.h"

namespace OrvoSDK {

class RemoteConfigs {
 public:
  static inline std::optional<std::vector<DataModels::RemoteConfigData>> remoteConfigData;
  static inline std::optional<DataModels::InitResponse> RemoteContainer;
  static inline std::function<void()> OnRemoteConfigLoaded;

  static void TryGetLocalRemoteContainer();
  static void TrySetLocalRemoteContainer(const DataModels::InitResponse& resp);
  static void SetRemoteConfigs(const DataModels::InitResponse& resp);
  static void SetRemoteConfigsFromLocal();

  // The value of the first entry with exactly this key.
  static const std::string* Find(const std::string& key);

  // Typed look-ups: no list or no key gives the empty value; a value that does not convert gives a
  // warning and the empty value.
  template <class T>
  static T Get(const std::string& key);
  template <class T>
  static T GetWithDefaultValue(const std::string& key, T defaultValue);
  // The value parsed as JSON into a T; false (and nothing) when absent or unparsable.
  template <class T>
  static bool Get(const std::string& key, std::optional<T>& jsonClass);

  // Conversions of a value text, as the look-ups use them.
  static std::optional<bool> ToBool(const std::string& text, std::string& error);
  static std::optional<int32_t> ToInt(const std::string& text, std::string& error);
  static std::optional<double> ToDouble(const std::string& text, std::string& error);

  static void Reset_();

 private:
  template <class T>
  static std::optional<T> Convert(const std::string& text, std::string& error);
};

template <class T>
std::optional<T> RemoteConfigs::Convert(const std::string& text, std::string& error) {
  if constexpr (std::is_same_v<T, bool>) return ToBool(text, error);
  else if constexpr (std::is_same_v<T, int32_t>) return ToInt(text, error);
  else if constexpr (std::is_same_v<T, double>) return ToDouble(text, error);
  else if constexpr (std::is_same_v<T, std::string>) return text;
  else {
    static_assert(sizeof(T) == 0, "RemoteConfigs::Get: no conversion for this type");
    return std::nullopt;
  }
}

template <class T>
T RemoteConfigs::Get(const std::string& key) {
  const std::string* value = Find(key);
  if (!value) return T{};
  std::string error;
  if (auto v = Convert<T>(*value, error)) return *v;
  engine::Debug::LogWarning("(Orvo) Remote value \"" + key + "\": " + error);
  return T{};
}

template <class T>
T RemoteConfigs::GetWithDefaultValue(const std::string& key, T defaultValue) {
  const std::string* value = Find(key);
  if (!value) return defaultValue;
  std::string error;
  if (auto v = Convert<T>(*value, error)) return *v;
  engine::Debug::LogWarning("(Orvo) Remote value \"" + key + "\": " + error);
  return T{};
}

template <class T>
bool RemoteConfigs::Get(const std::string& key, std::optional<T>& jsonClass) {
  jsonClass.reset();
  const std::string* value = Find(key);
  if (!value) return false;
  OrvoLogger::Log(*value);
  auto r = engine::FromJson<T>(*value);
  if (!r.ok()) {
    engine::Debug::LogWarning("(Orvo) Remote value \"" + key + "\" does not parse: " + r.error);
    return false;
  }
  jsonClass = std::move(r.value);
  return true;
}

}  // namespace OrvoSDK
