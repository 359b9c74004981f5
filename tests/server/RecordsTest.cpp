// The backend's view of each record agrees with what the game's client writes, member for member;
// the apps file is read strictly.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "telemetry/models/OrvoRequest.h"

#include <fstream>
#include <set>

using namespace servertest;

namespace {

// Works out a member's kind from a parsed record, to compare with the kind the backend's endpoint
// table declares. Text, flags and lists show in the JSON type itself. Numbers do not tell their
// width, so for them the member's name decides.
backend::MemberKind KindOf(const nlohmann::json& v, const std::string& name) {
  // The client's integers are written as JSON integers; its doubles may happen to be whole.
  static const std::set<std::string> doubles = {"real_time_since_start_up", "duration", "level_duration"};
  // A new 32-bit or floating-point member in the client's records has to be added to these sets,
  // or it is taken for Int64 and the comparison fails.
  static const std::set<std::string> int32s = {"level_try_count", "battery_level"};
  if (v.is_string()) return backend::MemberKind::Text;
  if (v.is_boolean()) return backend::MemberKind::Flag;
  if (v.is_array()) return backend::MemberKind::TextList;
  if (doubles.count(name)) return backend::MemberKind::Double;
  // Whatever is left ends up here, so a null or an object would also count as Int64.
  return int32s.count(name) ? backend::MemberKind::Int32 : backend::MemberKind::Int64;
}

TEST(Records, MembersAndPathsAgreeWithTheClient) {
  // Pins the table's size, as the loop below would pass on an empty table and cannot notice a
  // dropped endpoint.
  ASSERT_EQ(backend::Endpoints().size(), 11u);
  for (const backend::Endpoint& ep : backend::Endpoints()) {
    SCOPED_TRACE(ep.name);
    EXPECT_STREQ(ep.path, dm::OrvoRequest::TypePath(ep.type));
    EXPECT_STREQ(ep.name, dm::OrvoRequest::TypeName(ep.type));
    // The ordered parse keeps the members as the client wrote them. A plain json object sorts its
    // keys, and the comparison by position would then fail.
    auto j = nlohmann::ordered_json::parse(RecordBody(ep.type, "d", 1, "u"));
    // Must stop the test on a mismatch, because the loop indexes ep.members with the record's own
    // count.
    ASSERT_EQ(j.size(), ep.members.size());
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      EXPECT_EQ(it.key(), ep.members[i].name);
      EXPECT_EQ(KindOf(it.value(), it.key()), ep.members[i].kind) << it.key();
    }
  }
  // The TEST request type has no endpoint, whether it is looked up by type or by path.
  EXPECT_EQ(backend::FindEndpoint(RequestType::TEST), nullptr);
  EXPECT_EQ(backend::FindEndpoint("/new/v2/test"), nullptr);
}

TEST(AppsFile, BadFilesAreRefusedWithAReason) {
  ::setenv("SERVERTEST_SECRET", "from-env", 1);
  struct Case {
    const char* text;
    const char* error;  // part of the message; "" when the file is good
  };
  std::vector<Case> cases = {
      {"", "not valid JSON"},
      {"[]", "\"apps\""},
      {R"({"apps": []})", "no app"},
      {R"({"apps": [{"secret": "s"}]})", "app_id is missing"},
      {R"({"apps": [{"app_id": "a"}]})", "no secret"},
      {R"({"apps": [{"app_id": "a", "secret": 5}]})", "secret must be text"},
      {R"({"apps": [{"app_id": "a", "secret": "s"}, {"app_id": "a", "secret": "t"}]})", "appears twice"},
      {R"({"apps": [{"app_id": "a", "secret_env": "SERVERTEST_NOT_SET"}]})", "SERVERTEST_NOT_SET is not set"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "configs": 3}]})", "configs"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "configs": [{"value": "v"}]}]})", "configs"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "ab_test": {"id": "t", "variants": []}}]})", "variants"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "ab_test": {"id": "t", "variants": [{"name": "A", "weight": 0}]}}]})",
       "add up to 0"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "ab_test": {"id": "t", "variants": [{"name": "A"}, {"name": "A"}]}}]})",
       "twice"},
      {R"({"apps": [{"app_id": "a", "secret": "s", "is_debug": "yes"}]})", "is_debug"},
      {R"({"apps": [{"app_id": "a", "secret_env": "SERVERTEST_SECRET", "configs": [{"key": "n", "value": 3}]}]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    // A fresh err for each case, so a message cannot carry over from the one before.
    auto cfg = backend::AppsConfig::Parse(c.text, err);
    // An empty expected error marks the good case, which must parse before cfg is dereferenced.
    if (!*c.error) {
      ASSERT_TRUE(cfg) << err;
      EXPECT_EQ(cfg->Find("a")->secret, "from-env");
      EXPECT_EQ(cfg->Find("a")->configs.at(0).second, "3");  // a number stands for its text
      continue;
    }
    EXPECT_FALSE(cfg);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // The reason never carries a secret.
    EXPECT_EQ(err.find("from-env"), std::string::npos);
  }
  ::unsetenv("SERVERTEST_SECRET");
}

TEST(AppsFile, TheExampleFileHoldsTheGamesOwnApp) {
  std::string err;
  auto cfg = backend::AppsConfig::Load(std::string(SHELFSORT_SOURCE_DIR) + "/server/apps.example.json", err);
  ASSERT_TRUE(cfg) << err;
  std::ifstream in(std::string(SHELFSORT_SOURCE_DIR) + "/content/assets/OrvoSettings.json");
  // Skipping only here means the example file has already been loaded and checked, even without
  // the settings asset.
  if (!in) GTEST_SKIP() << "the game has no telemetry settings asset yet";
  auto settings = nlohmann::json::parse(in);
  const backend::AppConfig* app = cfg->Find(settings.value("AppID", ""));
  ASSERT_NE(app, nullptr) << "the example apps file does not list the game's app id";
  // Requests are signed with this secret, so two different values would get the game's reports
  // refused with 401.
  EXPECT_EQ(app->secret, settings.value("AppSecret", ""));
}

}  // namespace
