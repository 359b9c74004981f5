/*
 * Converts the backend's answer records to and from JSON. Each reader resets its target, stops at
 * null, throws on any other non-object, then reads member by member, so a reused struct keeps
 * nothing from an earlier answer. Nested records and lists go through the same overloads, so an
 * error in an inner entry ends the whole read. Writers keep the member order given here.
 */
#include "telemetry/models/Responses.h"

#include "telemetry/models/JsonFields.h"

namespace OrvoSDK::DataModels {

using detail::IsRecord;
using detail::Read;

void to_json(nlohmann::ordered_json& j, const ComplianceContent& v) {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array.
  j = nlohmann::ordered_json{{"header", v.header},   {"content", v.content}, {"tos_text", v.tos_text},
                             {"pp_text", v.pp_text}, {"tos_url", v.tos_url}, {"pp_url", v.pp_url},
                             {"ok_text", v.ok_text}};
}
void from_json(const nlohmann::json& j, ComplianceContent& v) {
  v = {};
  if (!IsRecord(j, "compliance_content")) return;
  Read(j, "header", v.header);
  Read(j, "content", v.content);
  Read(j, "tos_text", v.tos_text);
  Read(j, "pp_text", v.pp_text);
  Read(j, "tos_url", v.tos_url);
  Read(j, "pp_url", v.pp_url);
  Read(j, "ok_text", v.ok_text);
}

void to_json(nlohmann::ordered_json& j, const UserResponse& v) {
  j = nlohmann::ordered_json::object();
  j["user_id"] = v.user_id;
  j["compliance_content"] = v.compliance_content;
  j["country_code"] = v.country_code;
  j["is_first_open"] = v.is_first_open;
}
void from_json(const nlohmann::json& j, UserResponse& v) {
  v = {};
  if (!IsRecord(j, "user response")) return;
  Read(j, "user_id", v.user_id);
  Read(j, "compliance_content", v.compliance_content);
  Read(j, "country_code", v.country_code);
  Read(j, "is_first_open", v.is_first_open);
}

void to_json(nlohmann::ordered_json& j, const RemoteConfigData& v) {
  j = nlohmann::ordered_json{{"key", v.key}, {"value", v.value}};
}
void from_json(const nlohmann::json& j, RemoteConfigData& v) {
  v = {};
  if (!IsRecord(j, "config entry")) return;
  Read(j, "key", v.key);
  // A backend may send a number or a flag where a text is due; its text is what the look-ups read.
  auto it = j.find("value");
  if (it == j.end() || it->is_null()) return;
  // A string is taken without its JSON quotes, which dump() would add. Other scalars use the text
  // of the parsed value: true becomes "true" and 1.50 becomes "1.5".
  if (it->is_string()) v.value = it->get<std::string>();
  else if (it->is_number() || it->is_boolean()) v.value = it->dump();
  else it->get_to(v.value);  // an object or a list is an error, as before
}

void to_json(nlohmann::ordered_json& j, const InitResponse& v) {
  j = nlohmann::ordered_json::object();
  j["configs"] = v.configs;
  j["user_tag"] = v.user_tag;
  j["ab_test_id"] = v.ab_test_id;
  j["update_ab"] = v.update_ab;
  j["is_debug"] = v.is_debug;
}
void from_json(const nlohmann::json& j, InitResponse& v) {
  // The reset also brings back "NO_TAG", which stays if user_tag is missing or null; an empty
  // string in the answer does replace it.
  v = {};
  if (!IsRecord(j, "init response")) return;
  // A null entry in the list still yields an element, with empty key and value.
  Read(j, "configs", v.configs);
  Read(j, "user_tag", v.user_tag);
  Read(j, "ab_test_id", v.ab_test_id);
  Read(j, "update_ab", v.update_ab);
  Read(j, "is_debug", v.is_debug);
}

void to_json(nlohmann::ordered_json& j, const NetworkId& v) {
  j = nlohmann::ordered_json{{"key", v.key}, {"value", v.value}};
}
void from_json(const nlohmann::json& j, NetworkId& v) {
  v = {};
  if (!IsRecord(j, "network id")) return;
  Read(j, "key", v.key);
  // Unlike a config entry's value, this is read strictly: it must be a list of strings, and a
  // number inside it throws.
  Read(j, "value", v.value);
}

void to_json(nlohmann::ordered_json& j, const InterstitialLogic& v) {
  j = nlohmann::ordered_json::object();
  j["is_first_level_on"] = v.is_first_level_on;
  j["time_interval"] = v.time_interval;
  j["level_frequency"] = v.level_frequency;
}
void from_json(const nlohmann::json& j, InterstitialLogic& v) {
  v = {};
  if (!IsRecord(j, "interstitial_logic")) return;
  Read(j, "is_first_level_on", v.is_first_level_on);
  Read(j, "time_interval", v.time_interval);
  // The JSON library converts a fractional number to the integer field by cutting it, so 2.7 is
  // read as 2.
  Read(j, "level_frequency", v.level_frequency);
}

void to_json(nlohmann::ordered_json& j, const AdConfigData& v) {
  j = nlohmann::ordered_json::object();
  j["network_ids"] = v.network_ids;
  j["interstitial_logic"] = v.interstitial_logic;
}
void from_json(const nlohmann::json& j, AdConfigData& v) {
  v = {};
  if (!IsRecord(j, "ad config")) return;
  Read(j, "network_ids", v.network_ids);
  Read(j, "interstitial_logic", v.interstitial_logic);
}

}  // namespace OrvoSDK::DataModels
