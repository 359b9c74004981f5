#pragma once
// The SDK's settings asset ("OrvoSettings"). BaseUrl is the backend's base address.
#include <string>

#include <nlohmann/json.hpp>

namespace OrvoSDK {

struct OrvoSettingsSO {
  std::string AppID;
  std::string AppSecret;
  std::string BaseUrl;
};

void from_json(const nlohmann::json& j, OrvoSettingsSO& v);

}  // namespace OrvoSDK
