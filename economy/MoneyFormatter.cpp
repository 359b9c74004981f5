#include "economy/MoneyFormatter.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// `value` with at most two decimals, rounded half away from zero, without trailing zeros.
std::string TwoDecimals(double value) {
  const bool negative = std::signbit(value) && value != 0.0;
  // The exact expansion's third decimal decides the rounding; a wide print gives it unrounded.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.30f", std::fabs(value));
  std::string text(buf);
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, 2);  // value * 100, truncated
  const bool roundUp = point + 3 < text.size() && text[point + 3] >= '5';
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[static_cast<std::size_t>(i)];
  }
  std::string whole = digits.substr(0, digits.size() - 2);
  std::string frac = digits.substr(digits.size() - 2);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = (negative && (whole != "0" || !frac.empty())) ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

// Digits of the value's integer part as a 32-bit integer; beyond that range it counts as 10.
int DigitsOfTruncated(double value) {
  const double t = std::trunc(value);
  if (!(t >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        t <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    return 10;
  return MoneyFormatter::GetDigit(static_cast<std::int32_t>(t), 0);
}

std::string Format(double value, int bound, std::span<const char> suffixes, int min, const char* prefix) {
  if (suffixes.empty()) suffixes = MoneyFormatter::DefaultSuffixes;
  const float divider = static_cast<float>(std::pow(10.0, min));
  for (int i = 0; i < bound; ++i) {
    if (DigitsOfTruncated(value) <= min) {
      const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(i), suffixes.size() - 1);
      return prefix + TwoDecimals(value) + suffixes[index];
    }
    value /= static_cast<double>(divider);
  }
  return "Error";
}

}  // namespace

int MoneyFormatter::GetDigit(float amount, int count) {
  // A loop, not recursion: a tiny amount takes some 45 steps and a large one more than 80.
  do {
    amount /= 10.0f;
    ++count;
  } while (amount != 0.0f);
  return count;
}

int MoneyFormatter::GetDigit(std::int32_t amount, int count) {
  do {
    amount /= 10;
    ++count;
  } while (amount != 0);
  return count;
}

std::string MoneyFormatter::FormatMoney(float money, std::span<const char> suffixes, int min) {
  // Infinite amounts never reach 0 by division; they are not money anyone holds.
  if (!std::isfinite(money)) return "Error";
  return Format(static_cast<double>(money), GetDigit(money, 0), suffixes, min, "");
}

std::string MoneyFormatter::FormatMoney(std::int32_t money, std::span<const char> suffixes, int min) {
  return Format(static_cast<double>(money), GetDigit(money, 0), suffixes, min, "$");
}
