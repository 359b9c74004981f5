#pragma once
// JSON records: plain records read and written by field name with nlohmann/json. Missing members
// keep their defaults, unknown members are ignored, malformed text is an error value, never a crash.
//
//   struct LevelData { int level = 0; float goal = 10; };
//   NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelData, level, goal)
//   auto r = engine::FromJson<LevelData>(text);   // r.ok(), r.value, r.error
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

template <class T>
struct JsonResult {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

inline JsonResult<nlohmann::json> ParseJson(const std::string& text) {
  JsonResult<nlohmann::json> r;
  try {
    r.value = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

template <class T>
JsonResult<T> FromJsonValue(const nlohmann::json& j) {
  JsonResult<T> r;
  try {
    T value{};
    from_json(j, value);
    r.value = std::move(value);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

template <class T>
JsonResult<T> FromJson(const std::string& text) {
  auto parsed = ParseJson(text);
  if (!parsed.ok()) return {std::nullopt, parsed.error};
  return FromJsonValue<T>(*parsed.value);
}

template <class T>
std::string ToJson(const T& value, int indent = -1) {
  nlohmann::json j = value;
  return j.dump(indent);
}

}  // namespace engine
