/*
 * Checks how an upgrade's price and value follow from its level, how that level is stored, and how
 * upgrade data and comma-separated price texts are read. An IncrementalData object holds the
 * tables and growth steps, while SetCurrentIndex writes the level to PlayerPrefs under a key made
 * from upgradeType. A test therefore sets the fields first, then the level, and only then reads
 * CurrentPrice or CurrentValue. The RemoteExtensions tests use neither the fixture nor the store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "economy/IncrementalData.h"
#include "economy/RemoteExtensions.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

using QuarnLoft::UI::Scripts::IncrementalUI::IncrementalData;
using QuarnLoft::Utilities::Scripts::ExtensionMethods::RemoteExtensions;

class UpgradeDataTest : public testsupport::HeadlessTest {};

TEST_F(UpgradeDataTest, PricesFollowTheTableThenGrowByTriangularSteps) {
  IncrementalData data;  // the default tables
  data.priceIncreaseValue = 4;
  // The default price table ends with 25 at index 4. Past it, with k = index - 4, the price is 25
  // + step * k (k + 1) / 2, so a step of 4 gives 25 + 4 = 29, 25 + 12 = 37 and 25 + 24 = 49.
  const std::int32_t expected[] = {10, 12, 15, 20, 25, 29, 37, 49};
  for (std::int32_t i = 0; i < 8; ++i) {
    data.SetCurrentIndex(i);
    EXPECT_EQ(data.CurrentPrice(), expected[i]) << "index " << i;
  }
  // Without a step the last price stays.
  data.priceIncreaseValue = 0;
  data.SetCurrentIndex(20);
  EXPECT_EQ(data.CurrentPrice(), 25);
}

TEST_F(UpgradeDataTest, ValuesFollowTheTableThenGrowByTheMultiplier) {
  IncrementalData data;
  data.valueMultiplier = 2;
  // The value table ends with 5 at index 5. Growth past it is linear, unlike the prices: 5 + 2 = 7
  // at index 6, then 5 + 2 * 2 = 9 at index 7.
  const float expected[] = {1, 2, 3, 3.5f, 4.5f, 5, 7, 9};
  for (std::int32_t i = 0; i < 8; ++i) {
    data.SetCurrentIndex(i);
    EXPECT_FLOAT_EQ(data.CurrentValue(), expected[i]) << "index " << i;
  }
  EXPECT_EQ(data.MaxLevel(), 6);
}

TEST_F(UpgradeDataTest, TheLevelIsStoredPerTypeUnderItsName) {
  IncrementalData add, income;
  income.upgradeType = UpgradeType::Income;
  add.SetCurrentIndex(3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Add"), 3);
  // A type with nothing stored reads as level 0. If both types shared one key, this would read the
  // 3 just written for Add.
  EXPECT_EQ(income.CurrentIndex(), 0);
  income.SetCurrentIndex(2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeIndex_Income"), 2);
  EXPECT_EQ(add.CurrentIndex(), 3);
}

TEST_F(UpgradeDataTest, APriceFarBeyondTheTableSaturatesInsteadOfWrappingNegative) {
  IncrementalData data;
  data.priceIncreaseValue = 1000;
  data.SetCurrentIndex(100000);  // k (k + 1) / 2 times 1000 is far past 32 bits
  EXPECT_EQ(data.CurrentPrice(), std::numeric_limits<std::int32_t>::max());
  // Levels whose triangular step times the step passes 64 bits (undefined behaviour before).
  for (std::int32_t step : {1, 7, 1000, std::numeric_limits<std::int32_t>::max()})
    for (std::int32_t level : {1'360'000'000, 1'500'000'000, std::numeric_limits<std::int32_t>::max()}) {
      // Step 1 at the largest level adds about 2.3e18, which fits 64 signed bits but not 32; step
      // 7 makes it about 1.6e19, which fits neither. Both kinds must end at the same 32-bit
      // maximum.
      data.priceIncreaseValue = step;
      data.SetCurrentIndex(level);
      EXPECT_EQ(data.CurrentPrice(), std::numeric_limits<std::int32_t>::max()) << "step " << step << " level " << level;
    }
  data.priceIncreaseValue = 1000;
  // A damaged store with a negative level reads the first level's entries.
  data.SetCurrentIndex(-4);
  EXPECT_EQ(data.CurrentPrice(), 10);
  EXPECT_FLOAT_EQ(data.CurrentValue(), 1.0f);
}

TEST_F(UpgradeDataTest, TheAuthoredAssetsLoadOnePerTypeAndBadOnesFallBackToTheDefaults) {
  for (UpgradeType type : {UpgradeType::Add, UpgradeType::Income}) {
    testsupport::LogRecorder log;
    IncrementalData data = IncrementalData::Load(type);
    EXPECT_EQ(data.upgradeType, type);
    EXPECT_EQ(log.Errors(), 0) << UpgradeTypeName(type);
    EXPECT_TRUE(data.Problem().empty());
    EXPECT_EQ(data.values.size(), 6u);
  }
  struct Case {
    const char* json;
    bool parses;
    const char* problem;  // part of Problem(), or "" when sound
  };
  // Bad data is caught in two stages: an unknown type or a field of the wrong kind fails the
  // parse, while an empty table or a negative price parses and is then reported by Problem().
  // Tables left out keep their non-empty defaults, so an upgradeType alone is sound.
  const std::vector<Case> cases = {
      {R"({"upgradeType":"Income","values":[1,2],"priceValues":[5],"priceIncreaseValue":3})", true, ""},
      {R"({"upgradeType":1})", true, ""},
      {R"({"upgradeType":"Speed"})", false, ""},
      {R"({"upgradeType":7})", false, ""},
      {R"({"values":[]})", true, "value table is empty"},
      {R"({"priceValues":[]})", true, "price table is empty"},
      {R"({"priceValues":[10,-5]})", true, "negative price"},
      {R"({"values":"many"})", false, ""},
  };
  for (const auto& c : cases) {
    auto r = engine::FromJson<IncrementalData>(c.json);
    ASSERT_EQ(r.ok(), c.parses) << c.json << " " << r.error;
    if (!r.ok()) continue;
    if (std::string(c.problem).empty()) EXPECT_EQ(r.value->Problem(), "") << c.json;
    else EXPECT_NE(r.value->Problem().find(c.problem), std::string::npos) << c.json;
  }
  // Written and read back, field by field.
  IncrementalData d;
  // Income is chosen because a new object is of type Add: a type lost on the way would read back
  // as Add.
  d.upgradeType = UpgradeType::Income;
  d.priceIncreaseValue = 7;
  auto back = engine::FromJson<IncrementalData>(engine::ToJson(d));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value->upgradeType, UpgradeType::Income);
  EXPECT_EQ(back.value->priceIncreaseValue, 7);
  EXPECT_EQ(back.value->values, d.values);
  EXPECT_EQ(back.value->priceValues, d.priceValues);
}

TEST(RemoteExtensionsTest, IntegerPriceTextsParseWholeOrNotAtAll) {
  using Ints = std::optional<std::vector<std::int32_t>>;
  // One bad piece makes the whole result nullopt, not a shorter list. The smallest value is
  // written as a subtraction because 2147483648 does not fit a 32-bit int literal.
  const std::vector<std::pair<const char*, Ints>> cases = {
      {"10,12,15", std::vector<std::int32_t>{10, 12, 15}},
      {" 10 , -3 ,+4", std::vector<std::int32_t>{10, -3, 4}},
      {"2147483647,-2147483648", std::vector<std::int32_t>{2147483647, -2147483647 - 1}},
      {"7", std::vector<std::int32_t>{7}},
      {"10,,15", std::nullopt},  // the empty piece between two commas
      {"10,12,", std::nullopt},
      {"", std::nullopt},
      {"1.5", std::nullopt},
      {"2147483648", std::nullopt},
      {"12a", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(RemoteExtensions::IdleStringPricesToIntPrices(text), expected) << '"' << text << '"';
}

TEST(RemoteExtensionsTest, FloatPriceTextsUseAPointAndMayHaveAnExponent) {
  using Floats = std::optional<std::vector<float>>;
  // Expected floats are compared exactly, so 1E-2 must give the same float as 0.01f. Hexadecimal,
  // inf and nan are refused although strtof would accept them.
  const std::vector<std::pair<const char*, Floats>> cases = {
      {"1.5, 2e3 ,-0.25", std::vector<float>{1.5f, 2000.0f, -0.25f}},
      {"1,5", std::vector<float>{1.0f, 5.0f}},  // the comma separates; it is never a decimal mark
      {".5,3.", std::vector<float>{0.5f, 3.0f}},
      {"1E-2", std::vector<float>{0.01f}},
      {"1.5,,2", std::nullopt},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e39", std::nullopt},  // beyond single precision
      {"1e", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(RemoteExtensions::IdleStringPricesToFloatPrices(text), expected) << '"' << text << '"';
}

}  // namespace
