#pragma once
// Short money texts: 1500 -> "1.5K", 1234567 -> "1.23M"; the integer form, for prices, adds "$".
// The amount is divided by 10^min until at most `min` digits stand before the point; each
// division moves one suffix on (the last suffix stays once the table runs out).
#include <cstdint>
#include <span>
#include <string>

class MoneyFormatter {
 public:
  // Blank, thousands, millions, billions, trillions.
  static constexpr char DefaultSuffixes[5] = {' ', 'K', 'M', 'B', 'T'};

  // An empty `suffixes` means the default table. A `min` below 1 gives "Error".
  static std::string FormatMoney(float money, std::span<const char> suffixes = {}, int min = 3);
  static std::string FormatMoney(std::int32_t money, std::span<const char> suffixes = {}, int min = 3);

  // How many divisions by 10 (in single precision) bring `amount` to exactly 0, plus `count`
  // (so 1 for 0).
  static int GetDigit(float amount, int count);
  // The decimal digits of `amount` (1 for 0), plus `count`.
  static int GetDigit(std::int32_t amount, int count);
};
