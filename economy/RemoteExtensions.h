#pragma once
// Price and value tables that arrive as text ("10,12,15"): every piece between commas must parse,
// or the whole table is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace QuarnLoft::Utilities::Scripts::ExtensionMethods {

class RemoteExtensions {
 public:
  // 32-bit integers with an optional sign and blanks around them; empty pieces fail.
  static std::optional<std::vector<std::int32_t>> IdleStringPricesToIntPrices(std::string_view priceStr);
  // Decimal numbers with "." as the point, an optional exponent and blanks around them.
  static std::optional<std::vector<float>> IdleStringPricesToFloatPrices(std::string_view priceStr);

  // Where remote tables would replace authored ones; no remote key feeds them, so they change nothing.
  static void SetIntUpgradeConfigs(std::vector<std::int32_t>& array, std::string_view key);
  static void SetIntUpgradeConfigs(std::span<const std::int32_t> array, std::string_view key);
  static void SetFloatUpgradeConfigs(std::span<const float> array, std::string_view key);
};

}  // namespace QuarnLoft::Utilities::Scripts::ExtensionMethods
