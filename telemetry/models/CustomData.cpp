/*
 * Sorts each added value by its C++ type: int32_t, bool, char and text share one variant list,
 * while float, double and int64_t each have their own. The AddObject overloads return the object
 * itself whether or not the value was stored, so calls can be chained. Keys are compared per list:
 * 1 and then 2.0 under the same key are both kept.
 */
#include "telemetry/models/CustomData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace OrvoSDK::DataModels {

namespace {
// A second value under the same key in one map is refused; the first one stays.
template <class V>
bool AddUnique(std::vector<std::pair<std::string, V>>& map, const std::string& key, V value) {
  if (std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == key; })) {
    engine::Debug::LogError("CustomData: the key \"" + key + "\" was already added");
    return false;
  }
  map.emplace_back(key, std::move(value));
  return true;
}
}  // namespace

CustomData& CustomData::AddObject(const std::string& key, int32_t value) {
  AddUnique(fields, key, FieldValue(value));
  return *this;
}
CustomData& CustomData::AddObject(const std::string& key, bool value) {
  AddUnique(fields, key, FieldValue(value));
  return *this;
}
CustomData& CustomData::AddObject(const std::string& key, char value) {
  AddUnique(fields, key, FieldValue(value));
  return *this;
}
CustomData& CustomData::AddObject(const std::string& key, std::string value) {
  AddUnique(fields, key, FieldValue(std::move(value)));
  return *this;
}
// Without this overload a string literal would pick the bool one, since pointer to bool beats the
// conversion to std::string. Null is stored as empty text.
CustomData& CustomData::AddObject(const std::string& key, const char* value) {
  return AddObject(key, std::string(value ? value : ""));
}
CustomData& CustomData::AddObject(const std::string& key, float value) {
  AddUnique(fieldsFloat, key, value);
  return *this;
}
CustomData& CustomData::AddObject(const std::string& key, double value) {
  AddUnique(fieldsDouble, key, value);
  return *this;
}
CustomData& CustomData::AddObject(const std::string& key, int64_t value) {
  AddUnique(fieldsLong, key, value);
  return *this;
}

}  // namespace OrvoSDK::DataModels
