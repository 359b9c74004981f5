#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace Quarn::Loft {

// The build's identity for tooling ("GameConfigs"); nothing in the level flow reads it.
class GameConfigsSO {
 public:
  std::string companyName;
  std::string teamID;
  std::string productName;
  std::string bundleID;
  std::string version;
  std::string tovarGameID;
  std::string tovarGameSecret;
  std::string facebookAppID;
  int32_t iosBuildNo = 0;
  int32_t drdBuildNo = 1;
  // A texture, by resource name.
  std::string icon;

  GameConfigsSO() = default;
  // Copies the identity without the secret and the icon.
  static GameConfigsSO CopyWithoutSecret(const GameConfigsSO& other);

  static std::optional<GameConfigsSO> GetGameConfigsSO();

 private:
  static constexpr const char* CONFIGSFILEPATH = "GameConfigs";
};

ENGINE_JSON_RECORD(GameConfigsSO, companyName, teamID, productName, bundleID, version,
                                                tovarGameID, tovarGameSecret, facebookAppID, iosBuildNo, drdBuildNo,
                                                icon)

}  // namespace Quarn::Loft
