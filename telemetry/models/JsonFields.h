#pragma once
// Reading and writing helpers shared by the telemetry records. Records are written with
// ordered_json because member order is part of the wire format; they are read leniently: a missing
// or null member keeps the field's default, unknown members are ignored, a wrong kind is an error.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace OrvoSDK::DataModels::detail {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  it->get_to(field);
}

// An inner record may be absent or null; anything else that is not an object is an error.
inline bool IsRecord(const nlohmann::json& j, const char* what) {
  if (j.is_null()) return false;
  if (!j.is_object()) throw std::runtime_error(std::string(what) + " is not a JSON object");
  return true;
}

// Invalid UTF-8 in a text field is replaced rather than allowed to abort the write.
inline std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace OrvoSDK::DataModels::detail
