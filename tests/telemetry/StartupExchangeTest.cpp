// The user, init and open exchanges against the loopback backend.
#include <gtest/gtest.h>

#include "TelemetryFixture.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {

// Runs the user, init and open exchanges against a loopback server and checks flags, stored
// responses, headers and log lines for good and bad answers. Run starts the coroutine of one
// exchange and pumps frames until its flag shows the end; Success then reads the matching result
// flag. The flags and responses are static, so a test that runs several cases calls Restart
// between them. The server keeps its rules and its request list across a Restart.
enum class Exchange { User, Init, Open };
// The trace message of the table test prints these as numbers, so "answer 3" means Refused.
enum class Answer { Ok, Status500, Empty200, Refused, Dropped, Malformed200 };

const char* PathOf(Exchange e) {
  switch (e) {
    case Exchange::User: return "/new/v2/user";
    case Exchange::Init: return "/new/v2/open/init";
    case Exchange::Open: return "/new/v2/open";
  }
  return "";
}

class StartupExchange : public telemetrytest::TelemetryTest {
 protected:
  // Runs one exchange to its end; false if it did not end within the bounds.
  bool Run(Exchange e) {
    // Uses the scene object that is already there, so a test may call Run several times or set up
    // the object beforehand.
    Orvo* orvo = Orvo::Instance() ? Orvo::Instance() : MakeOrvo();
    switch (e) {
      case Exchange::User: {
        // The record is a local that stays alive through the whole wait, because PumpUntil returns
        // before the block is left.
        BaseData data;
        data.CreateBaseData(OrvoBase::CurrentSession().start_time);
        orvo->StartCoroutine(OrvoNetwork::PostWithUserResponse(data));
        return PumpUntil([] { return OrvoNetwork::isUserRequestDone; });
      }
      case Exchange::Init: {
        InitData data;
        data.CreateInitData(OrvoBase::CurrentSession().start_time);
        orvo->StartCoroutine(OrvoNetwork::PostWithInitResponse(data));
        return PumpUntil([] { return OrvoNetwork::isInitRequestDone; });
      }
      case Exchange::Open: {
        OpenData data;
        // Empty responses let the open exchange run without a user and init exchange before it.
        data.CreateOpenData(OrvoBase::CurrentSession().start_time, InitResponse{}, UserResponse{});
        orvo->StartCoroutine(OrvoNetwork::DirectPost(OrvoRequest(OrvoRequest::RequestType::OPEN, data)));
        // The flag has to be up as soon as the coroutine starts. Otherwise the wait below, which
        // ends when the flag is down, would return before anything was sent.
        EXPECT_TRUE(OrvoNetwork::isOpenRequestProcessing);
        return PumpUntil([] { return !OrvoNetwork::isOpenRequestProcessing; });
      }
    }
    return false;
  }

  // Meaningful only after Run has returned true; before that the exchange may still be under way.
  bool Success(Exchange e) const {
    switch (e) {
      case Exchange::User: return OrvoNetwork::isUserRequestSuccess;
      case Exchange::Init: return OrvoNetwork::isInitRequestSuccess;
      case Exchange::Open: return OrvoNetwork::isOpenRequestSuccess;
    }
    return false;
  }

  // The id, secret and URL are assigned after the reset, as in SetUp, because the reset would undo
  // them. Clearing the logs keeps lines of an earlier case from satisfying a later check.
  void Restart(const std::string& baseUrl) {
    ResetTelemetryStatics();
    OrvoBase::appID = TelemetryServer::kAppId;
    OrvoBase::appSecret = TelemetryServer::kSecret;
    OrvoBase::baseUrl = baseUrl;
    logs.clear();
  }
};

}  // namespace

TEST_F(StartupExchange, FlagsForEveryKindOfAnswer) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  // The exchanges differ on an empty 200: user and init need a body they can read and fail without
  // one, while open succeeds on the status alone.
  struct Case {
    Exchange exchange;
    Answer answer;
    bool success;
  } cases[] = {
      {Exchange::User, Answer::Ok, true},          {Exchange::User, Answer::Status500, false},
      {Exchange::User, Answer::Empty200, false},   {Exchange::User, Answer::Refused, false},
      {Exchange::User, Answer::Dropped, false},    {Exchange::User, Answer::Malformed200, false},
      {Exchange::Init, Answer::Ok, true},          {Exchange::Init, Answer::Status500, false},
      {Exchange::Init, Answer::Empty200, false},   {Exchange::Init, Answer::Refused, false},
      {Exchange::Init, Answer::Malformed200, false},
      {Exchange::Open, Answer::Ok, true},          {Exchange::Open, Answer::Status500, false},
      {Exchange::Open, Answer::Empty200, true},    {Exchange::Open, Answer::Refused, false},
      {Exchange::Open, Answer::Dropped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(PathOf(c.exchange)) + " answer " + std::to_string(static_cast<int>(c.answer)));
    // Rules outlive a case. Without this, the 500 set for one user case would still answer the
    // next.
    server.ClearRules();
    // A refused connection needs no rule, only another address, since the request never reaches
    // this server.
    Restart(c.answer == Answer::Refused ? TelemetryServer::RefusedBaseUrl() : server.BaseUrl());
    if (c.answer == Answer::Status500) server.SetRule(PathOf(c.exchange), ServerRule{500, std::string("{}")});
    if (c.answer == Answer::Empty200) server.SetRule(PathOf(c.exchange), ServerRule{200, std::string()});
    // The JSON stops after the colon, so the status is good but the body cannot be parsed.
    if (c.answer == Answer::Malformed200) server.SetRule(PathOf(c.exchange), ServerRule{200, std::string("{\"user_id\":")});
    if (c.answer == Answer::Dropped) server.SetRule(PathOf(c.exchange), ServerRule{200, std::nullopt, 0, true});
    // The server lives through all the cases and its count keeps growing, so each case compares
    // with its own start. The first user case goes from 0 to 1, the second from 1 to 2. Exactly
    // one more request also means that a failure is not sent again.
    const std::size_t before = server.Count(PathOf(c.exchange));

    ASSERT_TRUE(Run(c.exchange));
    EXPECT_EQ(Success(c.exchange), c.success);
    if (c.answer != Answer::Refused) {
      EXPECT_EQ(server.Count(PathOf(c.exchange)), before + 1);
    }

    if (c.exchange == Exchange::User) {
      // The optional is filled on success and stays empty otherwise, so its presence agrees with
      // the success flag.
      EXPECT_EQ(OrvoBase::_userResponse.has_value(), c.success);
      if (c.success) {
        EXPECT_EQ(OrvoBase::_userResponse->user_id, "user-42");
        EXPECT_TRUE(Logged("User Request Success"));
      }
    }
    if (c.exchange == Exchange::Init) {
      EXPECT_EQ(OrvoBase::_initResponse.has_value(), c.success);
      if (c.success) {
        EXPECT_EQ(OrvoBase::_initResponse->ab_test_id, "ab-7");
        EXPECT_TRUE(Logged("Init Request Success"));
      }
    }
    if (c.exchange == Exchange::Open) {
      // Expected for every answer, a refused connection included.
      EXPECT_TRUE(LoggedContaining("(Orvo) Open Status Code: "));
      EXPECT_TRUE(LoggedContaining("OPEN Request: {"));
    }
    if (c.answer == Answer::Ok) {
      EXPECT_TRUE(Logged("Request Result Success"));
      EXPECT_TRUE(Logged("Request Code 200"));
    }
    if (c.answer == Answer::Status500) {
      // An error status is a ProtocolError, because the server did answer; a refused connection is
      // a ConnectionError.
      EXPECT_TRUE(Logged("Request Result ProtocolError"));
    }
    if (c.answer == Answer::Refused) {
      EXPECT_TRUE(Logged("Request Result ConnectionError"));
    }
  }
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.accepted) << r.path;
}

TEST_F(StartupExchange, AnEmpty200EndsTheUserWaitWithoutTheClosingLine) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/user", ServerRule{200, std::string("")});
  // Done and success are separate flags. An empty 200 raises the first, so that a waiting caller
  // goes on, and leaves the second down.
  ASSERT_TRUE(Run(Exchange::User));
  EXPECT_TRUE(OrvoNetwork::isUserRequestDone);
  EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess);
  EXPECT_FALSE(Logged("Init Request Complete"));
}

TEST_F(StartupExchange, TheRoutineWaitsForASlowAnswer) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  // The body is left unset, unlike the empty string in the test above, so the usual answer still
  // goes out, only late, and the exchange can succeed.
  server.SetRule("/new/v2/user", ServerRule{200, std::nullopt, 400});
  MakeOrvo();
  BaseData data;
  data.CreateBaseData(1);
  // Started directly, because Run would pump until the end and leave no moment to look at the flag
  // while the answer is pending.
  Orvo::Instance()->StartCoroutine(OrvoNetwork::PostWithUserResponse(data));
  RunFrames(5);  // frames do not block on the network
  EXPECT_FALSE(OrvoNetwork::isUserRequestDone);
  ASSERT_TRUE(PumpUntil([] { return OrvoNetwork::isUserRequestDone; }));
  EXPECT_TRUE(OrvoNetwork::isUserRequestSuccess);
}

TEST_F(StartupExchange, RequestsCarryTheHeadersAndAreSignedWithTheSecret) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  ASSERT_TRUE(Run(Exchange::Init));
  auto got = server.RequestsTo("/new/v2/open/init");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].accepted);
  EXPECT_EQ(got[0].contentType, "application/json");
  EXPECT_EQ(got[0].appId, TelemetryServer::kAppId);
  // The signature is computed again over the body as received, so a body changed after signing
  // would not match.
  EXPECT_EQ(got[0].authorization, TelemetryServer::Sign(got[0].body, TelemetryServer::kSecret));
  EXPECT_TRUE(LoggedContaining("(Orvo) Request Data: " + got[0].body));

  // A client holding another secret is turned away.
  Restart(server.BaseUrl());
  // Has to follow Restart, which puts the right secret back.
  OrvoBase::appSecret = "not-the-secret";
  ASSERT_TRUE(Run(Exchange::Init));
  EXPECT_FALSE(OrvoNetwork::isInitRequestSuccess);
  // The server still holds the accepted request from before the Restart, so the rejected one is
  // the last in the list.
  EXPECT_EQ(server.RequestsTo("/new/v2/open/init").back().status, 401);
}

TEST_F(StartupExchange, SetupOpenResponseCachesTheInitAnswerAndMakesItLive) {
  InitResponse init;
  init.configs = {{"levels_data", "[1,2]"}, {"time_interval", "45"}};
  init.ab_test_id = "ab-3";
  init.user_tag = "TAG_C";
  UserResponse user;
  user.user_id = "u-5";
  user.country_code = "NL";
  int loaded = 0;
  RemoteConfigs::OnRemoteConfigLoaded = [&] { ++loaded; };
  OrvoNetwork::SetupOpenResponse(init, user);
  EXPECT_EQ(OrvoBase::CurrentSession().user_id, "u-5");
  EXPECT_EQ(OrvoBase::CurrentSession().ab_test_id, "ab-3");
  ASSERT_TRUE(RemoteConfigs::remoteConfigData.has_value());
  EXPECT_EQ(RemoteConfigs::remoteConfigData->size(), 2u);
  EXPECT_EQ(loaded, 1);
  std::optional<InitResponse> cached;
  // Reads the cached file back, which shows that the answer was written out and not just held in
  // memory.
  ASSERT_TRUE(Utilities::TryJsonConvertByFileName<InitResponse>("ORVO_REMOTE_DATA", cached));
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->user_tag, "TAG_C");
  // Index 1 is "time_interval", so the order of the configs survives the round trip.
  EXPECT_EQ(cached->configs[1].value, "45");
}

TEST_F(StartupExchange, WithLogModeOffOnlyWarningsAreWritten) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  MakeOrvo()->isLogModeActive = false;
  ASSERT_TRUE(Run(Exchange::User));
  EXPECT_TRUE(OrvoNetwork::isUserRequestSuccess);
  EXPECT_FALSE(LoggedContaining("(Orvo) Request Data: "));
  EXPECT_FALSE(LoggedContaining("Request Result "));
  // MakeOrvo leaves the SDK waiting for an explicit Init, so this event comes too early. Its
  // warning is logged although log mode is off.
  Orvo::SendCustomEvent("early", nullptr);
  EXPECT_TRUE(Logged("Orvo SDK isn't init!"));
}
