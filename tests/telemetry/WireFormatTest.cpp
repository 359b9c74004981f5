// Records, their JSON member order and the helpers they are filled with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <type_traits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TelemetryFixture.h"
#include "engine/io/Json.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"
#include "telemetry/models/CustomData.h"
#include "telemetry/models/JsonFields.h"
#include "telemetry/models/OrvoRequest.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Type = OrvoRequest::RequestType;

namespace {

// Pins the JSON text of the telemetry records and the helpers that fill them. Records with fixed
// values are compared with golden files, and random ones with the output of the JSON library.
// Other tests cover defaults, request addresses, lenient reading and the values taken from device,
// session and responses. The factories read static state such as the current session, the stored
// responses and the preferences, so tests set that state before they create a record.
std::string Golden(const std::string& name) {
  auto path = std::filesystem::path(SHELFSORT_TESTS_DIR) / "telemetry" / "golden" / name;
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // which then fails the comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Uses constants where CreateBaseData would read the clock and the device, so the output is the
// same on every machine. The golden progression and request files contain these values and have to
// change along with them.
void FillBase(BaseData& d) {
  d.environment = "production";
  d.creation_date = 1700000000123;
  d.session_id = 1700000000000;
  d.session_num = 3;
  d.real_time_since_start_up = 12.5;
  d.user_id = "user-42";
  d.idfa = "9b2f3c1e-0d4a-4b8e-a1f2-3c4d5e6f7a8b";
  d.idfv = "0123456789abcdef0123456789abcdef";
  d.ab_test_id = "ab-7";
  d.user_tag = "TAG_B";
  d.country_code = "TR";
  d.bundle_id = "com.quarn.shelfsort";
  d.app_version = "0.1.0";
  d.build_no = "100";
  d.device_model = "PC";
  d.os_version = "Debian GNU/Linux 12 (bookworm)";
  d.sdk_version = "v0.2.0";
  d.engine_version = "shelfsort-engine 0.1.0";
  d.lang = "EN";
  d.timezone_offset = "03:00:00";
  d.connection_type = "wifi";
  d.consent_status = "NotDetermined";
  d.order = 17;
  d.api = "v2";
}

ProgressionData FilledProgression() {
  ProgressionData p;
  FillBase(p);
  p.type = "complete";
  p.level = "4";
  p.level_try_count = 2;
  p.level_duration = 48.3;
  CustomData c;
  c.AddObject("total_goal_count", 12);
  // The custom data is itself JSON text kept in a string member, so its quotes are escaped once
  // more when the record is written.
  p.custom_data = Utilities::BuildCustomJson(c);
  return p;
}

// The fixture's fixed language and network are what make "EN" and "wifi" the expected values
// further down.
class WireFormat : public telemetrytest::TelemetryTest {};

}  // namespace

TEST_F(WireFormat, FilledRecordsMatchTheGoldenFilesByteForByte) {
  ProgressionData p = FilledProgression();
  EXPECT_EQ(p.ToJson(), Golden("ProgressionData.json"));

  SessionData s;
  s.creation_date = 1700000000000;
  s.session_id = 1700000000000;
  s.real_time_since_start_up = 0.25;
  s.is_debug = true;
  s.idfv = "0123456789abcdef0123456789abcdef";
  s.user_labels = {"early", "vip"};
  s.bundle_id = "com.quarn.shelfsort";
  s.app_version = "0.1.0";
  s.device_model = "PC";
  s.os_version = "Linux";
  s.sdk_version = "v0.2.0";
  s.engine_version = "shelfsort-engine 0.1.0";
  s.lang = "DE";
  s.timezone_offset = "-05:00:00";
  s.connection_type = "cellular";
  s.consent_status = "Authorized";
  s.order = 1;
  s.api = "v2";
  s.start_time = 1700000000000;
  // The end lies 1250 ms after the start, so the golden file has a duration of 1.2, not 1.3; the
  // rounding test below shows why.
  s.AssignEndTimeAndDuration(1700000001250);
  EXPECT_EQ(s.ToJson(), Golden("SessionData.json"));

  // Set before the request is made, because request addresses are formed from it.
  OrvoBase::baseUrl = "https://telemetry.example.test";
  const BaseData& asBase = p;  // written as its actual kind, not as the base
  OrvoRequest r(Type::PROGRESSION, asBase);
  r.tryCount = 3;
  r.lastTryTS = 1700000005000;
  EXPECT_EQ(r.userId, "user-42");
  EXPECT_EQ(r.ToJson(), Golden("OrvoRequest.json"));
}

TEST_F(WireFormat, NewRecordsCarryTheirDefaults) {
  // Comes before the record is constructed, because the default environment is picked at that
  // moment; the last check of this test shows the same for Development.
  OrvoBase::Environment = OrvoEnvironment::Production;
  BaseData b;
  auto j = engine::ParseJson(b.ToJson());
  ASSERT_TRUE(j.ok());
  EXPECT_EQ((*j.value)["platform"], "android");
  EXPECT_EQ((*j.value)["environment"], "production");
  EXPECT_EQ((*j.value)["user_tag"], "NO_TAG");
  EXPECT_EQ((*j.value)["build_no"], "-1");
  EXPECT_TRUE((*j.value)["user_labels"].is_array());
  EXPECT_EQ((*j.value)["idfa"], "");
  // The member count catches a field that is added or lost. OpenData has two more, is_first_open
  // and update_ab, which gives 29.
  EXPECT_EQ(j.value->size(), 27u);

  OpenData o;
  EXPECT_TRUE(o.is_first_open);
  EXPECT_TRUE(o.update_ab);
  auto oj = engine::ParseJson(o.ToJson());
  ASSERT_TRUE(oj.ok());
  EXPECT_EQ(oj.value->size(), 29u);
  OrvoBase::Environment = OrvoEnvironment::Development;
  EXPECT_EQ(BaseData().environment, "development");
}

TEST_F(WireFormat, SessionDurationIsSinglePrecisionRoundedHalfToEven) {
  // Seconds are rounded to one decimal. 1250 ms is exactly 1.25 s, a tie that goes to the even
  // digit, 1.2, while 1350 ms goes to 1.4. 59999 ms rounds up to a full 60.0, and an end before
  // the start gives a negative duration instead of zero.
  struct Case {
    int64_t ms;
    double seconds;
  } cases[] = {{1234, 1.2}, {1250, 1.2}, {1350, 1.4}, {0, 0.0}, {59999, 60.0}, {-1500, -1.5}};
  for (const auto& c : cases) {
    SessionData s;
    // A start other than zero makes the subtraction count; otherwise end time and duration could
    // be mixed up unnoticed.
    s.start_time = 1000;
    s.AssignEndTimeAndDuration(1000 + c.ms);
    EXPECT_EQ(s.end_time, 1000 + c.ms);
    EXPECT_DOUBLE_EQ(s.duration, c.seconds) << c.ms << " ms";
  }
}

TEST_F(WireFormat, CustomJsonQuotesEveryValueInMapOrder) {
  struct Case {
    const char* name;
    CustomData data;
    const char* expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", CustomData(), "{}"});
  {
    CustomData c;
    c.AddObject("goal_count", 3).AddObject("total_goal_count", 12);
    cases.push_back({"two integers", c, R"({"goal_count": "3","total_goal_count": "12"})"});
  }
  {
    CustomData c;
    // The flag is added last but written before the double: values are grouped by kind, not kept
    // in the order of the calls.
    c.AddObject("i", 7).AddObject("d", 2.5).AddObject("b", true);
    cases.push_back({"integer, double, flag", c, R"({"i": "7","b": "True","d": "2.5"})"});
  }
  {
    CustomData c;
    // Added as long, float, double, character and flag, and written as character, flag, double,
    // float and long.
    c.AddObject("l", int64_t{9000000000}).AddObject("f", 0.5f).AddObject("d", 0.1).AddObject("c", 'x').AddObject("no", false);
    cases.push_back({"every kind", c, R"({"c": "x","no": "False","d": "0.1","f": "0.5","l": "9000000000"})"});
  }
  {
    CustomData c;
    // An integer and a double go into different maps, so neither call sees the other's key. The
    // text then has "k" twice, which the parser accepts.
    c.AddObject("k", 1).AddObject("k", 2.0);
    cases.push_back({"same key in two maps", c, R"({"k": "1","k": "2"})"});
  }
  {
    CustomData c;
    // The value ends in a backslash and the letter n, not in a line break. The writer has to
    // double that backslash and escape the inner quote for the text to parse.
    c.AddObject("error", std::string("last read: '{\"a'\\n"));
    cases.push_back({"quotes and backslashes stay valid", c, R"({"error": "last read: '{\"a'\\n"})"});
  }
  for (const auto& c : cases) {
    std::string text = Utilities::BuildCustomJson(c.data);
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_TRUE(engine::ParseJson(text).ok()) << c.name << ": " << text;
  }
}

TEST_F(WireFormat, AddingAKeyTwiceToOneMapKeepsTheFirstAndLogsAnError) {
  CustomData c;
  // The second value is a string, yet it counts as a duplicate of the integer key and is dropped,
  // while the call chain goes on.
  c.AddObject("level", 1).AddObject("level", std::string("two"));
  EXPECT_EQ(Utilities::BuildCustomJson(c), R"({"level": "1"})");
  EXPECT_TRUE(LoggedContaining("\"level\" was already added"));
}

TEST_F(WireFormat, UrlsAndTypeNames) {
  OrvoBase::baseUrl = "https://t.example.test";
  // TEST has no address, and neither do numbers outside the enumeration such as 12 and -1; they
  // give an empty string.
  struct Case {
    Type type;
    const char* url;
  } urls[] = {{Type::USER, "https://t.example.test/new/v2/user"},
              {Type::INIT, "https://t.example.test/new/v2/open/init"},
              {Type::SESSION, "https://t.example.test/new/v2/data/session"},
              {Type::OPEN, "https://t.example.test/new/v2/open"},
              {Type::PROGRESSION, "https://t.example.test/new/v2/data/progression"},
              {Type::EVENT, "https://t.example.test/new/v2/data/event"},
              {Type::MONITORING, "https://t.example.test/new/v2/data/monitoring"},
              {Type::REVENUE, "https://t.example.test/new/v2/data/revenue"},
              {Type::TEST, ""},
              {Type::TRANSACTION, "https://t.example.test/new/v2/data/transaction"},
              {Type::MMP, "https://t.example.test/new/v2/mmp"},
              {Type::GP_VERIFICATION, "https://t.example.test/new/v2/iap/gp"},
              {static_cast<Type>(12), ""},
              {static_cast<Type>(-1), ""}};
  for (const auto& c : urls) EXPECT_EQ(OrvoRequest::GetRequestUrl(c.type), c.url) << static_cast<int>(c.type);

  // Names match in any letter case but only as a whole, so "events" is unknown. Unknown and empty
  // names fall back to OPEN, and so does "TEST" although an enumerator has that name.
  struct Name {
    const char* text;
    Type type;
  } names[] = {{"event", Type::EVENT},       {"Progression", Type::PROGRESSION}, {"GP_VERIFICATION", Type::GP_VERIFICATION},
               {"user", Type::USER},         {"TEST", Type::OPEN},               {"", Type::OPEN},
               {"events", Type::OPEN},       {"mmp", Type::MMP}};
  for (const auto& n : names) EXPECT_EQ(OrvoRequest::GetTypeWithName(n.text), n.type) << n.text;

  // A slash at the end of the base URL must not be doubled in the result.
  OrvoBase::baseUrl = "https://t.example.test/";
  EXPECT_EQ(OrvoRequest::GetRequestUrl(Type::MMP), "https://t.example.test/new/v2/mmp");
  OrvoRequest r;
  r.requestType = Type::MONITORING;
  // A request made without a type gets its address here, once the type has been set.
  r.ReCreateUrl();
  EXPECT_EQ(r.url, "https://t.example.test/new/v2/data/monitoring");
}

TEST_F(WireFormat, ReadingIsLenientButRejectsWrongKinds) {
  // The unknown member "extra" is skipped and a null userId reads as if it were absent. Members
  // that are not given, such as requestType, keep their defaults.
  auto r = engine::FromJson<OrvoRequest>(R"({"url":"u","tryCount":4,"extra":[1,2],"userId":null})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value->url, "u");
  EXPECT_EQ(r.value->tryCount, 4);
  EXPECT_EQ(r.value->userId, "");
  EXPECT_EQ(r.value->requestType, Type::USER);

  auto init = engine::FromJson<InitResponse>(R"({"configs":[{"key":"a","value":"1"}],"update_ab":true})");
  ASSERT_TRUE(init.ok());
  EXPECT_EQ(init.value->user_tag, "NO_TAG");
  ASSERT_EQ(init.value->configs.size(), 1u);
  EXPECT_EQ(init.value->configs[0].value, "1");

  // A null in place of a nested object leaves that object with its defaults.
  auto user = engine::FromJson<UserResponse>(R"({"user_id":"u1","compliance_content":null})");
  ASSERT_TRUE(user.ok());
  EXPECT_EQ(user.value->compliance_content.header, "");

  // In turn: text where a number belongs, an array instead of an object, JSON that breaks off, and
  // no text at all. Each must come back as a failed result.
  for (const char* bad : {R"({"tryCount":"three"})", R"([1,2])", R"({"url":)", ""})
    EXPECT_FALSE(engine::FromJson<OrvoRequest>(bad).ok()) << bad;
  EXPECT_FALSE(engine::FromJson<InitResponse>(R"({"configs":{"key":"a"}})").ok());
}

TEST_F(WireFormat, TextThatIsNotUtf8IsReplacedNotFatal) {
  EventData e;
  // The bytes 0xff and 0xfe never occur in valid UTF-8. The valid text before them has to survive.
  e.type = std::string("bad\xff\xfe");
  std::string text = e.ToJson();
  EXPECT_NE(text.find("\"type\":\"bad"), std::string::npos);
  EXPECT_TRUE(engine::ParseJson(text).ok());
}

namespace {
// Fills every member of a record with random values, through the record's own member list.
struct RandomMembers {
  // Held by reference, so that successive records draw on one sequence instead of repeating the
  // same values.
  std::mt19937_64& rng;
  std::string Text() {
    // The last pieces include a lone lead byte and a lone continuation byte. Drawn one after the
    // other, "\xc3" and "\x80" form a valid character; drawn apart, they are broken UTF-8. The
    // zero byte is built with a length, because a plain literal would end before it.
    static const std::vector<std::string> pieces = {
        "a", "Z", " ", "0", "/", "{", "\"", "\\", "\b", "\t", "\n", "\f", "\r", std::string(1, '\0'), "\x01",
        "\x1f", "\x7f", "\xc3\xa7", "\xc5\x9f", "\xf0\x9f\x98\x80", "\xff", "\xc3", "\x80", "level_12"};
    std::string s;
    for (std::size_t n = rng() % 8; n > 0; --n) s += pieces[rng() % pieces.size()];
    return s;
  }
  double Number() {
    const double specials[] = {0.0, -0.0, 48.3, 1e21, 1e-300, 123456789.125, 0.1, -2.5,
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    if (rng() % 2) return specials[rng() % std::size(specials)];
    // Scales a signed 64-bit integer by a power of two from -90 to 29. The size stays below 2 to
    // the power of 92, so this branch gives no infinity; that comes from the special values.
    return std::ldexp(static_cast<double>(static_cast<int64_t>(rng())), static_cast<int>(rng() % 120) - 90);
  }
  template <class T>
  void operator()(const char*, const T& member) {
    // Members passes its fields as const. Writing through the cast is allowed because the record
    // being filled is not itself a const object.
    T& m = const_cast<T&>(member);
    // Has to come before the integral branch, since bool is an integral type too. There a random
    // 64-bit number would turn into true for everything but zero.
    if constexpr (std::is_same_v<T, bool>) m = rng() % 2;
    else if constexpr (std::is_integral_v<T>) m = static_cast<T>(rng());
    else if constexpr (std::is_floating_point_v<T>) m = Number();
    else if constexpr (std::is_same_v<T, std::string>) m = Text();
    else {
      // What remains are lists of strings. They are emptied first because the same record is
      // filled again in every round and would otherwise keep growing.
      m.clear();
      for (std::size_t n = rng() % 3; n > 0; --n) m.push_back(Text());
    }
  }
};
}  // namespace

// The text written straight from the fields is the JSON library's text for the same members, for
// every record kind and any content: escapes, control characters, UTF-8 good and bad, numbers of
// every size, NaN and infinity.
TEST_F(WireFormat, TextWrittenFromTheFieldsIsTheJsonLibrarysText) {
  // A fixed seed makes a failure repeatable, so the kind and round in the message lead back to the
  // same record.
  std::mt19937_64 rng(7);
  RandomMembers fill{rng};
  auto check = [&](auto record, const char* kind) {
    for (int i = 0; i < 150; ++i) {
      record.Members(fill);
      // Calling through the base reference checks that the text comes from the actual kind, with
      // the members the derived record adds.
      const BaseData& base = record;
      // ASSERT_EQ returns from the lambda only, so a mismatch ends the rounds for this kind and
      // the kinds after it are still checked.
      ASSERT_EQ(base.ToJson(), detail::Dump(base.ToOrderedJson())) << kind << " #" << i;
    }
  };
  check(BaseData{}, "BaseData");
  check(InitData{}, "InitData");
  check(OpenData{}, "OpenData");
  check(SessionData{}, "SessionData");
  check(EventData{}, "EventData");
  check(ProgressionData{}, "ProgressionData");
  check(MonitoringData<std::string>{}, "MonitoringData");
  check(RevenueData{}, "RevenueData");
  check(TransactionData{}, "TransactionData");
  check(MmpData{}, "MmpData");
  check(GpVerificationData{}, "GpVerificationData");
}

TEST_F(WireFormat, LanguageCodes) {
  // Several numbers share a code: 6, 40 and 41 all give "ZH".
  struct Case {
    int value;
    const char* code;
  } cases[] = {{0, "AF"},  {3, "BY"},  {6, "ZH"},  {10, "EN"}, {15, "DE"}, {17, "IW"}, {20, "IN"},
               {26, "NO"}, {31, "SH"}, {37, "TR"}, {39, "VI"}, {40, "ZH"}, {41, "ZH"}, {42, "EN"}};
  for (const auto& c : cases) EXPECT_EQ(Utilities::GetISOCODE(c.value), c.code) << c.value;
  EXPECT_EQ(Utilities::GetISOCODE(engine::SystemLanguage::Turkish), "TR");
  // A number beyond the table still gives a usable code, and the log line tells it apart from real
  // English.
  EXPECT_EQ(Utilities::GetISOCODE(43), "EN");
  EXPECT_TRUE(LoggedContaining("out of range"));
}

TEST_F(WireFormat, ConnectionTypeFollowsReachability) {
  struct Case {
    engine::NetworkReachability reach;
    const char* text;
    bool connected;
  } cases[] = {{engine::NetworkReachability::ReachableViaCarrierDataNetwork, "cellular", true},
               {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "wifi", true},
               {engine::NetworkReachability::NotReachable, "notReachable", false}};
  for (const auto& c : cases) {
    // Replaces the value set by the fixture. Both helpers read it at the time of the call, so the
    // text and the flag have to agree.
    engine::SystemInfo::reachabilityOverride = c.reach;
    EXPECT_EQ(Utilities::ConnectionType(), c.text);
    EXPECT_EQ(Utilities::IsConnected(), c.connected);
  }
}

TEST_F(WireFormat, UtcOffsetText) {
  // The sign applies to the whole offset and stands once in front; a positive offset has none.
  // -34200 s is 9 h (32400 s) plus 30 min (1800 s) west, written "-09:30:00".
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {10800, "03:00:00"}, {-18000, "-05:00:00"}, {19800, "05:30:00"}, {-34200, "-09:30:00"},
               {50400, "14:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(Utilities::FormatUtcOffset(c.seconds), c.text);
}

namespace {
// Sets TZ for one scope and puts the old value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // Copied before setenv runs, because the pointer from getenv may no longer be valid after the
    // variable changes.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
  }
  ~ScopedTz() {
    // Without an old value the variable is removed, not set to empty, so later tests see the same
    // environment as before.
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
  }

 private:
  // Empty when TZ was not set at all, which differs from TZ set to an empty string.
  std::optional<std::string> old_;
};
}  // namespace

TEST_F(WireFormat, FilledBaseDataTakesDeviceAppAndSdkValues) {
  OrvoBase::ConsentStatus = "Denied";
  {
    ScopedTz tz("UTC0");
    BaseData b;
    // The two readings enclose the call, so the creation date can be checked as a range without
    // knowing the exact time.
    const int64_t before = Utilities::Timestamp();
    b.CreateBaseData(555);
    const int64_t after = Utilities::Timestamp();
    EXPECT_EQ(b.timezone_offset, "00:00:00");
    EXPECT_EQ(b.session_id, 555);
    EXPECT_EQ(b.sdk_version, "v0.2.0");
    EXPECT_EQ(b.api, "v2");
    EXPECT_EQ(b.lang, "EN");
    EXPECT_EQ(b.connection_type, "wifi");
    EXPECT_EQ(b.consent_status, "Denied");
    EXPECT_EQ(b.bundle_id, engine::Application::identifier);
    EXPECT_EQ(b.app_version, engine::Application::version);
    EXPECT_EQ(b.idfv, engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(b.idfv.size(), 32u);
    EXPECT_FALSE(b.os_version.empty());
    EXPECT_FALSE(b.device_model.empty());
    // No native controller yet: the bridge values read as empty.
    EXPECT_EQ(b.idfa, "");
    // The default "-1" is gone, since filling the record overwrites it with the empty bridge
    // value.
    EXPECT_EQ(b.build_no, "");
    EXPECT_EQ(b.user_id, "");
    // The wall clock, read while the record was filled.
    EXPECT_GE(b.creation_date, before);
    EXPECT_LE(b.creation_date, after);
  }
  {
    // POSIX counts hours west of UTC as positive, so "EST5" is five hours behind and the offset
    // text is negative.
    ScopedTz tz("EST5");
    BaseData b;
    b.CreateBaseData(1);
    EXPECT_EQ(b.timezone_offset, "-05:00:00");
  }
}

TEST_F(WireFormat, FactoriesCountOrdersAndSessionsFromAFreshInstall) {
  SessionData s = SessionData::CreateSessionData();
  // One order counter serves all record kinds: the session takes 1, the two events 2 and 3, and
  // the next session 4. The session number starts at 0 and moves on only with a new session.
  EXPECT_EQ(s.order, 1);
  EXPECT_EQ(s.session_num, 0);
  EXPECT_EQ(s.session_id, s.start_time);
  // Events take their session id and number from the current session, so it has to be stored
  // before they are created.
  OrvoBase::currentSession = s;

  RunFrames(3);
  EventData e1 = EventData::CreateEventData();
  EventData e2 = EventData::CreateEventData();
  EXPECT_EQ(e1.order, 2);
  EXPECT_EQ(e2.order, 3);
  EXPECT_EQ(e1.session_id, s.start_time);
  EXPECT_EQ(e1.session_num, 0);
  EXPECT_EQ(e1.level, "1");

  SessionData next = SessionData::CreateSessionData();
  EXPECT_EQ(next.session_num, 1);
  EXPECT_EQ(next.order, 4);

  // The level is read from the preferences when a record is created. The event above was made
  // before this key was set and got "1".
  engine::PlayerPrefs::SetString("Orvo_Player_Game_Level", "7");
  auto t = TransactionData::CreateTransactionData("coins", 50, 150, "shop");
  EXPECT_EQ(t.level, "7");
  EXPECT_EQ(t.amount, 50);
  EXPECT_EQ(t.final_amount, 150);
  EXPECT_EQ(t.source, "shop");

  GpVerificationData gp;
  gp.CreateGpVerificationData(OrvoIAPType::Subscription, 99);
  EXPECT_EQ(gp.type, "subscription");
  EXPECT_EQ(gp.session_id, 99);
  // Filling the same record again replaces its type, so nothing of the subscription is left.
  gp.CreateGpVerificationData(OrvoIAPType::Purchase, 99);
  EXPECT_EQ(gp.type, "purchase");
}

TEST_F(WireFormat, ResponsesFillTheUserOnlyWhenBothAreKnown) {
  OrvoBase::currentSession = SessionData::CreateSessionData();
  EXPECT_EQ(EventData::CreateEventData().user_id, "");
  // The request takes its user id from the record, so one made this early has none either.
  OrvoRequest early(Type::EVENT, EventData::CreateEventData());
  EXPECT_EQ(early.userId, "");

  UserResponse user;
  user.user_id = "user-9";
  user.country_code = "DE";
  user.is_first_open = false;
  OrvoBase::_userResponse = user;
  // The user response alone is not enough: the id stays empty until the init response is stored
  // too.
  EXPECT_EQ(EventData::CreateEventData().user_id, "");

  InitResponse init;
  init.ab_test_id = "ab-1";
  init.user_tag = "T";
  init.is_debug = true;
  init.update_ab = false;
  OrvoBase::_initResponse = init;
  EventData e = EventData::CreateEventData();
  EXPECT_EQ(e.user_id, "user-9");
  EXPECT_EQ(e.country_code, "DE");
  EXPECT_EQ(e.ab_test_id, "ab-1");
  EXPECT_EQ(e.user_tag, "T");
  EXPECT_TRUE(e.is_debug);

  OpenData o;
  // Here the responses come in as arguments. Both flags start as true in a new record, so the
  // false values below must come from them.
  o.CreateOpenData(5, init, user);
  EXPECT_FALSE(o.is_first_open);
  EXPECT_FALSE(o.update_ab);
  EXPECT_EQ(o.session_id, 5);
}

TEST_F(WireFormat, MonitoringCarriesTheBatteryAsAPercentage) {
  testsupport::TempDir power;
  std::filesystem::create_directories(power.path() + "/AC");
  std::ofstream(power.path() + "/AC/type") << "Mains\n";
  engine::SystemInfo::powerSupplyRoot = power.path();
  // A supply of type "Mains" is not taken for a battery. The level is then -100, which differs
  // from the 0 of an empty battery.
  auto none = MonitoringData<std::string>::CreateMonitoringData();
  EXPECT_EQ(none.battery_level, -100);
  EXPECT_EQ(none.battery_status, "Unknown");

  std::filesystem::create_directories(power.path() + "/BAT0");
  std::ofstream(power.path() + "/BAT0/type") << "Battery\n";
  // The files end in a line break that must not disturb the reading: "57\n" becomes 57. The status
  // "Not charging" loses its space and turns into "NotCharging".
  std::ofstream(power.path() + "/BAT0/capacity") << "57\n";
  std::ofstream(power.path() + "/BAT0/status") << "Not charging\n";
  auto m = MonitoringData<std::string>::CreateMonitoringData();
  EXPECT_EQ(m.battery_level, 57);
  EXPECT_EQ(m.battery_status, "NotCharging");
  m.log_data = LogData{"boom", "at x"}.ToJson();
  auto j = engine::ParseJson(m.ToJson());
  ASSERT_TRUE(j.ok());
  // Parsing the record once removes one layer of escaping and gives back the log text, which is
  // JSON of its own inside a string.
  EXPECT_EQ((*j.value)["log_data"], R"({"log_string":"boom","stack_trace":"at x"})");
  EXPECT_EQ(FPSData{28.2}.ToJson(), R"({"fps":28.2})");
}
