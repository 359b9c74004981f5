/*
 * Plain value structs whose initialisers double as the defaults for members an answer leaves out,
 * with the conversion overloads the JSON library calls for them. The library finds those overloads
 * by argument-dependent lookup, so they must stay in the same namespace as the structs. A new
 * member needs a line in both its to_json and its from_json.
 */
#pragma once
// Records read from the backend's answers (and from the cached init response file).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace OrvoSDK::DataModels {

struct ComplianceContent {
  std::string header;
  std::string content;
  std::string tos_text;
  std::string pp_text;
  std::string tos_url;
  std::string pp_url;
  std::string ok_text;
};

struct UserResponse {
  std::string user_id;
  ComplianceContent compliance_content;
  std::string country_code;
  bool is_first_open = false;
};

struct RemoteConfigData {
  std::string key;
  // Held as text even when the answer carries a number or a flag; from_json converts it.
  std::string value;
};

struct InitResponse {
  std::vector<RemoteConfigData> configs;
  // The same default as BaseData::user_tag.
  std::string user_tag = "NO_TAG";
  std::string ab_test_id;
  bool update_ab = false;
  bool is_debug = false;
};

struct NetworkId {
  std::string key;
  std::vector<std::string> value;
};

struct InterstitialLogic {
  bool is_first_level_on = false;
  double time_interval = 0;
  int32_t level_frequency = 0;
};

struct AdConfigData {
  std::vector<NetworkId> network_ids;
  InterstitialLogic interstitial_logic;
};

// The writers take only ordered_json, so these structs cannot be assigned to a plain
// nlohmann::json, which would sort the members by name.
void to_json(nlohmann::ordered_json& j, const ComplianceContent& v);
void from_json(const nlohmann::json& j, ComplianceContent& v);
void to_json(nlohmann::ordered_json& j, const UserResponse& v);
void from_json(const nlohmann::json& j, UserResponse& v);
void to_json(nlohmann::ordered_json& j, const RemoteConfigData& v);
void from_json(const nlohmann::json& j, RemoteConfigData& v);
void to_json(nlohmann::ordered_json& j, const InitResponse& v);
void from_json(const nlohmann::json& j, InitResponse& v);
void to_json(nlohmann::ordered_json& j, const NetworkId& v);
void from_json(const nlohmann::json& j, NetworkId& v);
void to_json(nlohmann::ordered_json& j, const InterstitialLogic& v);
void from_json(const nlohmann::json& j, InterstitialLogic& v);
void to_json(nlohmann::ordered_json& j, const AdConfigData& v);
void from_json(const nlohmann::json& j, AdConfigData& v);

}  // namespace OrvoSDK::DataModels
