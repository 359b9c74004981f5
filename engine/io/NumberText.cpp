/*
 * Turns floating-point numbers into their shortest round-trip text and reads them back. The
 * portable writer finds the fewest digits by trial, then takes the shorter of the fixed and
 * scientific layouts. The portable reader scans for the end of the number itself and leaves the
 * conversion to strtod. ShortestText and ReadDouble use the standard library's forms where it has
 * them, and the portable ones otherwise.
 */
#include "engine/io/NumberText.h"

#include <cctype>
#include <cmath>
#include <type_traits>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// Decimal digits (without a point) and exponent of the shortest scientific text that reads back as v.
template <class F>
void ShortestDigits(F v, std::string& digits, int& exponent) {
  constexpr int kMaxDigits = std::numeric_limits<F>::max_digits10;
  char buf[64];
  for (int precision = 1; precision <= kMaxDigits; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(v));
    F back = 0;
    // Read back in the type being written: "1e-01" equals 0.1f only once rounded to float, so
    // comparing as double would ask for needless digits.
    if constexpr (std::is_same_v<F, float>) back = std::strtof(buf, nullptr);
    else back = std::strtod(buf, nullptr);
    if (back == v || precision == kMaxDigits) break;
  }
  // buf is "d.ddde+XX" (no point with one digit).
  const char* p = buf;
  digits.clear();
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class F>
std::string Portable(F v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The sign bit, not a comparison with 0, so that negative zero is written "-0".
  std::string sign = std::signbit(v) ? "-" : "";
  std::string digits;
  int e = 0;
  ShortestDigits(std::fabs(v), digits, e);
  const int n = static_cast<int>(digits.size());
  std::string fixed;
  if (e >= 0) {
    if (n <= e + 1) {
      // A whole number: its exact digits are as short as any and differ from it least.
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(v)));
      fixed = whole;
    } else fixed = digits.substr(0, static_cast<std::size_t>(e + 1)) + "." + digits.substr(static_cast<std::size_t>(e + 1));
  } else {
    // For 0.00012 the digits are "12" and e is -4, so three zeros follow the point.
    fixed = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
  }
  std::string sci = digits.substr(0, 1);
  if (n > 1) sci += "." + digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  sci += exp;
  // A tie goes to fixed: 10000 stays "10000" against "1e+04", while 100000 becomes "1e+05".
  return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  // `at` must not be past the end, or the unsigned subtraction would wrap; `word` must be in lower
  // case.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

}  // namespace

std::string PortableShortestText(double v) { return Portable(v); }
std::string PortableShortestText(float v) { return Portable(v); }

std::from_chars_result PortableReadDouble(std::string_view text, double& v) {
  const char* first = text.data();
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  bool nonzero = false, special = false;
  if (StartsWithNoCase(text, i, "inf")) {
    i += StartsWithNoCase(text, i, "infinity") ? 8 : 3;
    special = true;
  } else if (StartsWithNoCase(text, i, "nan")) {
    i += 3;
    std::size_t j = i;
    if (j < text.size() && text[j] == '(') {
      ++j;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      // Without the closing bracket only "nan" counts as read.
      if (j < text.size() && text[j] == ')') i = j + 1;
    }
    special = true;
  } else {
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) nonzero |= text[i] != '0';
    if (i < text.size() && text[i] == '.') {
      ++i;
      for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) nonzero |= text[i] != '0';
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      // An exponent counts only with a digit in it: "2e+" reads as 2 and leaves "e+" unread.
      if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        i = j;
      }
    }
  }
  // strtod needs a terminated string and accepts more than this reader does; the copy ends where
  // the scan stopped, so "0x10" gives it just "0".
  const std::string copy(text.substr(0, i));
  const double r = std::strtod(copy.c_str(), nullptr);
  // "1e999" comes back infinite and "1e-999" may come back as 0 despite its nonzero digit: both
  // are out of range, while "0e5" is a true zero.
  if (!special && (std::isinf(r) || (r == 0 && nonzero))) return {first + i, std::errc::result_out_of_range};
  v = r;
  return {first + i, std::errc()};
}

#if defined(__cpp_lib_to_chars)
namespace {
template <class F>
std::string Standard(F v) {
  // The shortest text of a double takes at most 24 characters, so to_chars cannot run out of room
  // here.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace
std::string ShortestText(double v) { return Standard(v); }
std::string ShortestText(float v) { return Standard(v); }
std::from_chars_result ReadDouble(std::string_view text, double& v) {
  return std::from_chars(text.data(), text.data() + text.size(), v);
}
#else
std::string ShortestText(double v) { return PortableShortestText(v); }
std::string ShortestText(float v) { return PortableShortestText(v); }
std::from_chars_result ReadDouble(std::string_view text, double& v) { return PortableReadDouble(text, v); }
#endif

}  // namespace engine
