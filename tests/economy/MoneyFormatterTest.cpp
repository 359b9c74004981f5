#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "economy/MoneyFormatter.h"

namespace {

struct FloatCase {
  float money;
  int min;
  const char* expected;
};

TEST(MoneyFormatterTest, FloatAmountsTakeTheSuffixOfTheirThousands) {
  const std::vector<FloatCase> cases = {
      {0.0f, 3, "0 "},
      {999.0f, 3, "999 "},
      {1000.0f, 3, "1K"},
      {1500.0f, 3, "1.5K"},
      {1234567.0f, 3, "1.23M"},
      {999999.0f, 3, "1000K"},  // 999.999 rounds up to 1000 at two decimals
      {0.5f, 3, "0.5 "},
      {12.345f, 3, "12.35 "},  // the nearest float lies just above the half
      {100.0f, 3, "100 "},
      // The table ends at T; further thousands keep dividing under it.
      {1e16f, 3, "10T"},
      {1.5e18f, 3, "1.5T"},
      // 10^12 is stored just below itself in single precision.
      {1e12f, 3, "1000B"},
      {2e12f, 3, "2T"},
      // Another width: six digits before the point, and each division (by a million) moves one suffix.
      {1234567.0f, 6, "1.23K"},
      {123456.0f, 6, "123456 "},
      // Below 1 no value ever fits.
      {1500.0f, 0, "Error"},
      {1500.0f, -1, "Error"},
      {0.0f, 0, "Error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MoneyFormatter::FormatMoney(c.money, {}, c.min), c.expected) << c.money << " min " << c.min;
}

TEST(MoneyFormatterTest, IntegerAmountsArePricesWithADollarSign) {
  const std::vector<std::pair<std::int32_t, const char*>> cases = {
      {1500, "$1.5K"}, {0, "$0 "}, {10, "$10 "}, {999, "$999 "}, {1000, "$1K"},
      {2147483647, "$2.15B"}, {-1500, "$-1.5K"},
  };
  for (const auto& [money, expected] : cases) EXPECT_EQ(MoneyFormatter::FormatMoney(money), expected) << money;
  EXPECT_EQ(MoneyFormatter::FormatMoney(std::int32_t{1500}, {}, 0), "Error");
}

TEST(MoneyFormatterTest, AGivenSuffixTableIsUsedAndItsLastEntryRepeats) {
  const char table[] = {'_', 'k'};
  EXPECT_EQ(MoneyFormatter::FormatMoney(12.0f, table), "12_");
  EXPECT_EQ(MoneyFormatter::FormatMoney(1500.0f, table), "1.5k");
  EXPECT_EQ(MoneyFormatter::FormatMoney(1500000.0f, table), "1.5k");  // no third entry: k again
}

TEST(MoneyFormatterTest, DigitCountsAreTheTwoLoopBounds) {
  // Integers: decimal digits, 1 for 0, on top of the count given.
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{0}, 0), 1);
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{9}, 0), 1);
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{10}, 0), 2);
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{-1500}, 0), 4);
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{2147483647}, 0), 10);
  EXPECT_EQ(MoneyFormatter::GetDigit(std::int32_t{123}, 2), 5);
  // Floats: divisions by 10 until exactly 0, counted here step by step in single precision.
  for (float amount : {0.0f, 1.0f, 1500.0f, 1e12f, 3.4e38f, 1e-30f}) {
    int expected = 0;
    float v = amount;
    do {
      v /= 10.0f;
      ++expected;
    } while (v != 0.0f);
    EXPECT_EQ(MoneyFormatter::GetDigit(amount, 0), expected) << amount;
  }
  EXPECT_EQ(MoneyFormatter::GetDigit(0.0f, 0), 1);
  // Large amounts need more steps than any suffix table has entries, so the loop never runs short.
  EXPECT_GT(MoneyFormatter::GetDigit(1e16f, 0), 16);
}

TEST(MoneyFormatterTest, InfiniteAmountsAreAnErrorTextNotAHang) {
  EXPECT_EQ(MoneyFormatter::FormatMoney(INFINITY), "Error");
  EXPECT_EQ(MoneyFormatter::FormatMoney(NAN), "Error");
}

}  // namespace
