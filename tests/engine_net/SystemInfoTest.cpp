// Device information read from the machine, and its pure parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/io/Files.h"
#include "engine/net/SystemInfo.h"
#include "support/Headless.h"

using engine::NetworkInterfaceInfo;
using engine::NetworkReachability;
using engine::SystemInfo;
using engine::SystemLanguage;

namespace {
// SystemInfo keeps its overrides, sources and remembered answers in static members, so Reset_ runs
// after each test to keep them from reaching the next one.
class SystemInfoTest : public testsupport::HeadlessTest {
 protected:
  void TearDown() override {
    SystemInfo::Reset_();
    HeadlessTest::TearDown();
  }
};
}  // namespace

TEST_F(SystemInfoTest, ReachabilityFromInterfaces) {
  // The flags of an interface stand for up, loopback and having an address. An interface counts
  // when it is up, is not loopback and has an address; one that counts and is no modem wins over a
  // modem, as the last case shows.
  struct Case {
    const char* name;
    std::vector<NetworkInterfaceInfo> interfaces;
    NetworkReachability expected;
  } cases[] = {
      {"nothing", {}, NetworkReachability::NotReachable},
      {"loopback only", {{"lo", true, true, true}}, NetworkReachability::NotReachable},
      {"ethernet", {{"lo", true, true, true}, {"eth0", true, false, true}}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {"ethernet down", {{"eth0", false, false, true}}, NetworkReachability::NotReachable},
      {"no address", {{"wlan0", true, false, false}}, NetworkReachability::NotReachable},
      {"modem", {{"wwan0", true, false, true}}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {"modem and wifi", {{"wwan0", true, false, true}, {"wlp2s0", true, false, true}},
       NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemInfo::ReachabilityFrom(c.interfaces), c.expected) << c.name;
}

TEST_F(SystemInfoTest, LanguageFromLocale) {
  // The part before the separator picks the language, and both "_" and "-" separate. Chinese also
  // looks at the region: TW gives traditional, CN simplified, and a bare "zh" the general value.
  // The encoding after the dot plays no part, and "C", "POSIX", empty and unlisted codes give
  // Unknown.
  struct Case {
    const char* locale;
    SystemLanguage language;
  } cases[] = {{"de_DE.UTF-8", SystemLanguage::German},       {"en_US", SystemLanguage::English},
               {"tr_TR.UTF-8", SystemLanguage::Turkish},      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
               {"zh_CN", SystemLanguage::ChineseSimplified},  {"zh", SystemLanguage::Chinese},
               {"nb_NO.UTF-8", SystemLanguage::Norwegian},    {"he_IL", SystemLanguage::Hebrew},
               {"pt-BR", SystemLanguage::Portuguese},         {"C", SystemLanguage::Unknown},
               {"POSIX", SystemLanguage::Unknown},            {"", SystemLanguage::Unknown},
               {"xx_YY", SystemLanguage::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(SystemInfo::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST_F(SystemInfoTest, BatteryFromThePowerSupplyInterface) {
  testsupport::TempDir power;
  // A directory that does not exist is the case of a machine without a battery: level -1 and
  // status Unknown, with no failure.
  SystemInfo::powerSupplyRoot = power.path() + "/missing";
  EXPECT_EQ(SystemInfo::batteryLevel(), -1.0f);
  EXPECT_EQ(SystemInfo::batteryStatus(), engine::BatteryStatus::Unknown);

  SystemInfo::powerSupplyRoot = power.path();
  std::filesystem::create_directories(power.path() + "/BAT1");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // first read. The same holds for the writes in the loop.
  std::ofstream(power.path() + "/BAT1/type") << "Battery\n";
  // Level and status are judged apart. "80" becomes 0.8; "garbage" and the out-of-range "140" both
  // give -1, yet the status beside "140" is still understood.
  struct Case {
    const char* capacity;
    const char* status;
    float level;
    engine::BatteryStatus state;
  } cases[] = {{"80", "Charging", 0.8f, engine::BatteryStatus::Charging},
               {"100", "Full", 1.0f, engine::BatteryStatus::Full},
               {"3", "Discharging", 0.03f, engine::BatteryStatus::Discharging},
               {"garbage", "Weird", -1.0f, engine::BatteryStatus::Unknown},
               {"140", "Not charging", -1.0f, engine::BatteryStatus::NotCharging}};
  // The same two files are overwritten each round without a Reset_, so both values have to be read
  // anew on each call.
  for (const auto& c : cases) {
    std::ofstream(power.path() + "/BAT1/capacity") << c.capacity << "\n";
    std::ofstream(power.path() + "/BAT1/status") << c.status << "\n";
    EXPECT_FLOAT_EQ(SystemInfo::batteryLevel(), c.level) << c.capacity;
    EXPECT_EQ(SystemInfo::batteryStatus(), c.state) << c.status;
  }
  EXPECT_STREQ(engine::BatteryStatusName(engine::BatteryStatus::NotCharging), "NotCharging");
}

TEST_F(SystemInfoTest, DeviceIdIsMadeOnceAndKept) {
  std::string id = SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  // The form is 32 lowercase hexadecimal digits, with no dashes.
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
  SystemInfo::Reset_();  // as at the next launch
  // Reset_ drops what is held in memory, so an equal id here must come from storage.
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);

  // Stored text that does not have the form of an id is replaced, not returned. The last check
  // shows that the replacement is also written back, or the id would change at the next launch.
  ASSERT_TRUE(engine::Files::WriteTextAtomic(engine::Files::DataPath("device_id"), "not-an-id"));
  SystemInfo::Reset_();
  std::string fresh = SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(fresh.size(), 32u);
  EXPECT_NE(fresh, "not-an-id");
  EXPECT_EQ(*engine::Files::ReadText(engine::Files::DataPath("device_id")), fresh);
}

TEST_F(SystemInfoTest, UtcOffsetFollowsTheTimeZone) {
  // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
  // the variable.
  std::optional<std::string> old;
  if (const char* tz = std::getenv("TZ")) old = tz;
  // POSIX zone strings count the hours to add to local time to reach UTC, so the sign is the
  // reverse of the offset: EST5 is -5 * 3600 = -18000, and -5:30 is 5 * 3600 + 30 * 60 = 19800.
  // None of the zones has a summer time rule, so the results do not depend on the date.
  struct Case {
    const char* tz;
    int64_t seconds;
  } cases[] = {{"UTC0", 0}, {"EST5", -18000}, {"<+03>-3", 10800}, {"<+0530>-5:30", 19800}};
  for (const auto& c : cases) {
    ::setenv("TZ", c.tz, 1);
    // The loop changes TZ without calling tzset, so the function itself has to notice the new
    // zone.
    auto offset = SystemInfo::utcOffsetSeconds();
    ASSERT_TRUE(offset.has_value()) << c.tz;
    EXPECT_EQ(*offset, c.seconds) << c.tz;
  }
  if (old) ::setenv("TZ", old->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST_F(SystemInfoTest, TheMachineAnswersSomething) {
  EXPECT_FALSE(SystemInfo::operatingSystem().empty());
  EXPECT_FALSE(SystemInfo::deviceModel().empty());
  // An override is returned whatever the machine's own interfaces would give.
  SystemInfo::reachabilityOverride = NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  SystemInfo::languageOverride = SystemLanguage::Thai;
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::Thai);
}

// Every report asks for the connection type; the interfaces are read at most once a second, and
// a change shows once that second has passed. A fixed answer set by a test wins at once.
TEST_F(SystemInfoTest, ReachabilityIsReadAtMostOnceASecond) {
  double now = 100.0;
  int reads = 0;
  std::vector<NetworkInterfaceInfo> interfaces = {{"eth0", true, false, true}};
  // Both functions hold references to locals of this test, so they must not be called once its
  // body has ended.
  SystemInfo::monotonicSeconds_ = [&] { return now; };
  SystemInfo::interfacesSource_ = [&] {
    ++reads;
    return interfaces;
  };
  EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(reads, 1);
  interfaces = {{"wwan0", true, false, true}};  // the cable is pulled; a modem remains
  // The read counts are running totals. At 100.999 the answer from 100.0 is 0.999 s old and is
  // kept; at 101.0 it is exactly one second old and is read again. That read starts a new second,
  // so 101.5 still uses it.
  struct Step {
    double at;
    NetworkReachability expected;
    int reads;
  } steps[] = {
      {100.0, NetworkReachability::ReachableViaLocalAreaNetwork, 1},
      {100.999, NetworkReachability::ReachableViaLocalAreaNetwork, 1},
      {101.0, NetworkReachability::ReachableViaCarrierDataNetwork, 2},
      {101.5, NetworkReachability::ReachableViaCarrierDataNetwork, 2},
      {50.0, NetworkReachability::ReachableViaCarrierDataNetwork, 3},  // a clock that went back reads again
  };
  for (const Step& s : steps) {
    now = s.at;
    EXPECT_EQ(SystemInfo::internetReachability(), s.expected) << s.at;
    EXPECT_EQ(reads, s.reads) << s.at;
  }
  interfaces = {};
  // The interfaces are now empty, so a local network answer can come only from the override.
  SystemInfo::reachabilityOverride = NetworkReachability::ReachableViaLocalAreaNetwork;
  EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  SystemInfo::reachabilityOverride.reset();
  // Two seconds after the read at 50.0, so the remembered answer has run out. The total of 4 also
  // shows that the overridden call read nothing.
  now = 52.0;
  EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(reads, 4);
}

// The real clock and interfaces: two reads within a second give one answer without a new read.
TEST_F(SystemInfoTest, ReachabilityOfTheMachineIsReadAgainAfterASecond) {
  int reads = 0;
  // Only the source is replaced, to count the reads; the clock stays the real one, hence the sleep
  // below.
  SystemInfo::interfacesSource_ = [&] {
    ++reads;
    return std::vector<NetworkInterfaceInfo>{{"eth0", true, false, true}};
  };
  SystemInfo::internetReachability();
  SystemInfo::internetReachability();
  EXPECT_EQ(reads, 1);
  // Ten milliseconds beyond the limit, so the wait is sure to pass it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1010));
  SystemInfo::internetReachability();
  EXPECT_EQ(reads, 2);
}

// The language is worked out once per locale text, and follows a changed locale at once.
TEST_F(SystemInfoTest, LanguageFollowsTheLocaleVariables) {
  // Listed from the strongest to the weakest: a value in LC_ALL hides LANG.
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> old[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(vars[i])) old[i] = v;
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // The steps build on each other, as variables stay set. Turkish in LC_ALL hides the French LANG,
  // and unsetting LC_ALL brings French back. The repeated German step asks again with unchanged
  // text, and with nothing set the answer is Unknown.
  struct Step {
    const char* var;
    const char* value;  // nullptr: unset
    SystemLanguage expected;
  } steps[] = {{"LANG", "de_DE.UTF-8", SystemLanguage::German},   {"LANG", "de_DE.UTF-8", SystemLanguage::German},
               {"LANG", "fr_FR.UTF-8", SystemLanguage::French},   {"LC_ALL", "tr_TR", SystemLanguage::Turkish},
               {"LC_ALL", nullptr, SystemLanguage::French},       {"LANG", nullptr, SystemLanguage::Unknown},
               {"LANG", "zh_TW", SystemLanguage::ChineseTraditional}};
  for (const Step& s : steps) {
    if (s.value) ::setenv(s.var, s.value, 1);
    else ::unsetenv(s.var);
    EXPECT_EQ(SystemInfo::systemLanguage(), s.expected) << s.var << "=" << (s.value ? s.value : "(unset)");
  }
  // A variable that was absent before is removed, not set to an empty string, so later tests see
  // the environment as it was.
  for (int i = 0; i < 3; ++i) {
    if (old[i]) ::setenv(vars[i], old[i]->c_str(), 1);
    else ::unsetenv(vars[i]);
  }
}
