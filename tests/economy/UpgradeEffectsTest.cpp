#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy/IncrementalData.h"
#include "economy/UpgradeEffects.h"
#include "engine/io/Prefs.h"
#include "support/Headless.h"

namespace {
namespace inc = QuarnLoft::UI::Scripts::IncrementalUI;
using inc::IncrementalData;
using inc::UpgradeEffects;

class UpgradeEffectsTest : public testsupport::HeadlessTest {};

// The authored tables: Income multiplies the win reward by its value, Add divides every score lock
// by its value (rounded up); a stored level past the last one a card sells, or below 0 (a damaged
// store), reads as that last one or the first.
TEST_F(UpgradeEffectsTest, EachLevelsEffectAndTheCardsLine) {
  struct Case {
    UpgradeType type;
    int index;
    float value;
    const char* line;
  };
  const std::vector<Case> cases = {
      {UpgradeType::Income, 0, 1.0f, "win reward \xc3\x97" "1 \xe2\x86\x92 \xc3\x97" "1.5"},
      {UpgradeType::Income, 1, 1.5f, "win reward \xc3\x97" "1.5 \xe2\x86\x92 \xc3\x97" "2"},
      {UpgradeType::Income, 5, 4.0f, "win reward \xc3\x97" "4"},
      {UpgradeType::Income, 40, 4.0f, "win reward \xc3\x97" "4"},
      {UpgradeType::Income, -3, 1.0f, "win reward \xc3\x97" "1 \xe2\x86\x92 \xc3\x97" "1.5"},
      {UpgradeType::Add, 0, 1.0f, "lock scores 100% \xe2\x86\x92 80%"},
      {UpgradeType::Add, 3, 2.0f, "lock scores 50% \xe2\x86\x92 40%"},
      {UpgradeType::Add, 5, 3.0f, "lock scores 33% \xe2\x86\x92 25%"},
      {UpgradeType::Add, 6, 4.0f, "lock scores 25%"},
      {UpgradeType::Add, 99, 4.0f, "lock scores 25%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UpgradeTypeName(c.type) + " " + std::to_string(c.index));
    engine::PlayerPrefs::SetInt(IncrementalData::PrefsKey(c.type), c.index);
    const IncrementalData data = IncrementalData::Load(c.type);
    EXPECT_FLOAT_EQ(UpgradeEffects::EffectValue(data), c.value);
    EXPECT_EQ(UpgradeEffects::Describe(data), c.line);
    if (c.type == UpgradeType::Income) {
      EXPECT_FLOAT_EQ(UpgradeEffects::WinRewardMultiplier(), c.value);
    }
  }
  struct Lock {
    int add, authored, opens;
  };
  for (const Lock& l : std::vector<Lock>{{0, 18, 18}, {1, 18, 15}, {3, 18, 9}, {6, 18, 5}, {6, 1, 1}, {6, 0, 0}, {3, 27, 14}}) {
    engine::PlayerPrefs::SetInt(IncrementalData::PrefsKey(UpgradeType::Add), l.add);
    EXPECT_EQ(UpgradeEffects::LockScore(l.authored), l.opens) << "Add " << l.add << ", lock " << l.authored;
  }
}

// A table that would make things worse (a value below 1, or not a number) counts as no upgrade.
TEST_F(UpgradeEffectsTest, AValueBelowOneChangesNothing) {
  IncrementalData data;
  data.upgradeType = UpgradeType::Income;
  data.values = {0.5f, -2.0f, std::numeric_limits<float>::quiet_NaN()};
  for (int index : {0, 1, 2}) {
    data.SetCurrentIndex(index);
    EXPECT_FLOAT_EQ(UpgradeEffects::EffectValue(data), 1.0f) << index;
  }
}

}  // namespace
