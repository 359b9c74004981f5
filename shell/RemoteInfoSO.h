#pragma once
// Settings assets that each hold one remote-tunable record: the remote value under `remoteKey`
// when it parses, else the record of the built-in JSON text.
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "telemetry/RemoteConfigs.h"

namespace Quarn::Loft {

// Base of the records a RemoteInfoSO<T> holds.
struct RemoteInfo {};

// RemoteInfoSO<> is the abstract base that RemoteManager lists; RemoteInfoSO<T> holds a T.
template <class T = void>
class RemoteInfoSO;

template <>
class RemoteInfoSO<void> {
 public:
  virtual ~RemoteInfoSO() = default;
  virtual void LoadJSONData() = 0;
  virtual void LoadRemoteValues() = 0;
};

template <class T>
class RemoteInfoSO : public RemoteInfoSO<void> {
 public:
  std::string remoteKey;
  T remoteInfo{};
  // The text asset's content: the fallback record as JSON.
  std::string jsonFile;

  const T& RemoteInfo() const { return remoteInfo; }
  std::string ConvertCurrentInfoToJSON() const { return engine::ToJson(remoteInfo); }
  std::optional<T> GetJSONFileData() const {
    auto r = engine::FromJson<T>(jsonFile);
    if (!r.ok()) engine::Debug::LogError("RemoteInfoSO \"" + remoteKey + "\": the built-in JSON does not parse: " + r.error);
    return r.value;
  }

  void LoadRemoteValues() override {
    std::optional<T> remote;
    if (OrvoSDK::RemoteConfigs::Get<T>(remoteKey, remote) && remote) remoteInfo = std::move(*remote);
    else LoadJSONData();
  }
  void LoadJSONData() override {
    if (auto built = GetJSONFileData()) remoteInfo = std::move(*built);
  }
};

}  // namespace Quarn::Loft
