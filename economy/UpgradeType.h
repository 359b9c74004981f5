#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class UpgradeType : std::int32_t {
  Add = 0,
  Income = 1,
};

// The value's own name ("Add"), as its prefs key and its asset name use it.
std::string UpgradeTypeName(UpgradeType type);
std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name);
