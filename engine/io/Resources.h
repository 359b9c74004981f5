#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace engine {

// Authored JSON assets by name: Load("GameSettings") reads <assets>/GameSettings.json. A missing or
// unparsable asset logs an error naming it and answers empty; `problem`, when given, receives what
// was wrong ("not found", "does not parse: ...").
class Resources {
 public:
  static std::optional<nlohmann::json> LoadJson(std::string_view name, std::string* problem = nullptr);
  static std::optional<std::string> LoadText(std::string_view name, std::string* problem = nullptr);

  template <class T>
  static std::optional<T> Load(std::string_view name, std::string* problem = nullptr) {
    auto j = LoadJson(name, problem);
    if (!j) return std::nullopt;
    auto r = FromJsonValue<T>(*j);
    if (!r.ok()) {
      LogBadAsset(name, r.error, problem);
      return std::nullopt;
    }
    return r.value;
  }

 private:
  static void LogBadAsset(std::string_view name, const std::string& error, std::string* problem);
};

}  // namespace engine
