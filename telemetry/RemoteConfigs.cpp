/*
 * Moves a backend response into the live configuration list, keeps a copy on disk, and turns value
 * texts into typed values. The cache path takes two calls: TryGetLocalRemoteContainer fills
 * RemoteContainer, then SetRemoteConfigsFromLocal publishes its list. SetRemoteConfigs publishes a
 * fresh response directly and leaves both RemoteContainer and the cache file as they were.
 */
#include "telemetry/RemoteConfigs.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/io/NumberText.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK {

namespace {
std::string Trim(const std::string& s) {
  // The unsigned char casts matter: std::isspace is undefined for negative char values, as
  // non-ASCII bytes can be. Text of spaces alone ends with a == b and gives an empty string.
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}
}  // namespace

void RemoteConfigs::TryGetLocalRemoteContainer() {
  std::optional<DataModels::InitResponse> cached;
  if (!Utilities::IsFileExists(OrvoBase::ORVO_REMOTE_DATA_STR)) return;
  if (!Utilities::TryJsonConvertByFileName<DataModels::InitResponse>(OrvoBase::ORVO_REMOTE_DATA_STR, cached)) return;
  if (!cached) {
    engine::Debug::LogError("(Orvo) The cached remote configuration could not be read");
    return;
  }
  // Reached only after a successful read, so a failed one keeps the earlier container.
  RemoteContainer = std::move(cached);
}

void RemoteConfigs::TrySetLocalRemoteContainer(const DataModels::InitResponse& resp) {
  nlohmann::ordered_json j = resp;
  Utilities::SaveToFile(OrvoBase::ORVO_REMOTE_DATA_STR, DataModels::detail::Dump(j));
}

void RemoteConfigs::SetRemoteConfigs(const DataModels::InitResponse& resp) {
  OrvoLogger::Log("(Orvo RCDATA str) OrvoSDK.DataModels.InitResponse");
  remoteConfigData = resp.configs;
  if (OnRemoteConfigLoaded) OnRemoteConfigLoaded();
}

void RemoteConfigs::SetRemoteConfigsFromLocal() {
  if (RemoteContainer) remoteConfigData = RemoteContainer->configs;
  // Runs even when no container was loaded; the listener then sees the list as it was, possibly
  // unset.
  if (OnRemoteConfigLoaded) OnRemoteConfigLoaded();
}

// The pointer leads into remoteConfigData, so replacing or resetting that list invalidates it.
const std::string* RemoteConfigs::Find(const std::string& key) {
  if (!remoteConfigData) return nullptr;
  for (const auto& entry : *remoteConfigData)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

std::optional<bool> RemoteConfigs::ToBool(const std::string& text, std::string& error) {
  std::string t = Trim(text);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  error = "\"" + text + "\" is not a valid flag (true or false)";
  return std::nullopt;
}

std::optional<int32_t> RemoteConfigs::ToInt(const std::string& text, std::string& error) {
  std::string t = Trim(text);
  // std::from_chars takes a minus sign but no plus.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The end check refuses partial reads: "12.5" stops at the point, after 12.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
    error = ec == std::errc::result_out_of_range ? "\"" + text + "\" is outside the 32-bit range"
                                                   : "\"" + text + "\" is not a whole number";
    return std::nullopt;
  }
  return v;
}

std::optional<double> RemoteConfigs::ToDouble(const std::string& text, std::string& error) {
  // Invariant culture: a point is the decimal separator, whatever the machine's locale.
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  auto [end, ec] = engine::ReadDouble(t, v);
  // Infinities and NaN count as failures too.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) {
    error = "\"" + text + "\" is not a number";
    return std::nullopt;
  }
  return v;
}

void RemoteConfigs::Reset_() {
  remoteConfigData.reset();
  RemoteContainer.reset();
  OnRemoteConfigLoaded = nullptr;
}

}  // namespace OrvoSDK
