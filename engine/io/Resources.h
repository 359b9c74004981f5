#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace engine {

// Authored JSON assets by name: Load("GameSettings") reads <assets>/GameSettings.json. A missing or
// unparsable asset logs an error naming it and answers empty.
class Resources {
 public:
  static std::optional<nlohmann::json> LoadJson(std::string_view name);
  static std::optional<std::string> LoadText(std::string_view name);

  template <class T>
  static std::optional<T> Load(std::string_view name) {
    auto j = LoadJson(name);
    if (!j) return std::nullopt;
    auto r = FromJsonValue<T>(*j);
    if (!r.ok()) {
      LogBadAsset(name, r.error);
      return std::nullopt;
    }
    return r.value;
  }

 private:
  static void LogBadAsset(std::string_view name, const std::string& error);
};

}  // namespace engine
