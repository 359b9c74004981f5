/*
 * Turns comma-separated text into a table of integers or floats, all or nothing. Each public
 * parser hands ParseAll its own piece parser; ParseAll splits the text, and each piece is trimmed
 * and checked before it is converted. A refused piece comes back as nullopt and makes the whole
 * result nullopt, so a caller never sees a partial table.
 */
#include "economy/RemoteExtensions.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace QuarnLoft::Utilities::Scripts::ExtensionMethods {

namespace {

// A fixed ASCII set, so the result depends neither on the locale nor on the sign of char, as
// std::isspace would.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at every comma, keeping empty pieces.
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = s.find(',', start);
    if (comma == std::string_view::npos) {
      // The text after the last comma is always a piece, even when empty: "10," gives "10" and "",
      // and "" gives one empty piece. Both parsers refuse an empty piece, so a trailing comma
      // refuses the table.
      pieces.push_back(s.substr(start));
      return pieces;
    }
    pieces.push_back(s.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<std::int32_t> ParseInt(std::string_view piece) {
  piece = Trim(piece);
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  if (piece.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : piece) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the piece is.
    // The extra 1 lets 2147483648 through, because with a minus sign it is the smallest 32-bit
    // integer; without one, the range check below refuses it.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<float> ParseFloat(std::string_view piece) {
  piece = Trim(piece);
  // The shape is checked here so that the C library's extras (hexadecimal, "inf", "nan") stay out.
  std::size_t i = 0;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < piece.size() && IsDigit(piece[i])) ++i, ++digits;
  if (i < piece.size() && piece[i] == '.') {
    ++i;
    while (i < piece.size() && IsDigit(piece[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "+" fail.
  if (digits == 0) return std::nullopt;
  if (i < piece.size() && (piece[i] == 'e' || piece[i] == 'E')) {
    ++i;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < piece.size() && IsDigit(piece[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  // Leftover characters, as in "1.5x" or "1 2", refuse the piece; strtof alone would stop there
  // and return the part before them.
  if (i != piece.size()) return std::nullopt;
  // A string_view need not end in a null character, which strtof relies on, hence the copy.
  const std::string text(piece);
  // strtof reads "." as the point only in the "C" locale, which the game never changes.
  const float value = std::strtof(text.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;  // beyond single precision
  return value;
}

// Stops at the first refused piece: "10,x,15" gives nullopt, not {10}. A successful table has at
// least one entry, since Split returns at least one piece.
template <class T, class Parse>
std::optional<std::vector<T>> ParseAll(std::string_view text, Parse parse) {
  std::vector<T> out;
  for (std::string_view piece : Split(text)) {
    auto value = parse(piece);
    if (!value) return std::nullopt;
    out.push_back(*value);
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::int32_t>> RemoteExtensions::IdleStringPricesToIntPrices(std::string_view priceStr) {
  return ParseAll<std::int32_t>(priceStr, ParseInt);
}

std::optional<std::vector<float>> RemoteExtensions::IdleStringPricesToFloatPrices(std::string_view priceStr) {
  return ParseAll<float>(priceStr, ParseFloat);
}

void RemoteExtensions::SetIntUpgradeConfigs(std::vector<std::int32_t>&, std::string_view) {}
void RemoteExtensions::SetIntUpgradeConfigs(std::span<const std::int32_t>, std::string_view) {}
void RemoteExtensions::SetFloatUpgradeConfigs(std::span<const float>, std::string_view) {}

}  // namespace QuarnLoft::Utilities::Scripts::ExtensionMethods
