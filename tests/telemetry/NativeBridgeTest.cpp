// The desktop native side: the named controller class, its methods, and messages back by name.
#include <gtest/gtest.h>

#include <thread>

#include "TelemetryFixture.h"
#include "engine/bridge/NativeBridge.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "support/RawHttpServer.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoController.h"
#include "telemetry/OrvoNetwork.h"

using engine::NativeBridge;
using engine::NativeClass;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {

// Collects what the native side sends to its object.
struct Inbox : engine::Component, engine::NativeMessageReceiver {
  // The thread is kept so that a test can check where the message was delivered.
  struct Message {
    std::string method, text;
    std::thread::id thread;
  };
  std::vector<Message> got;
  // Returning false says that the object has no such method; the bridge is then expected to log
  // that the message has no receiver.
  bool OnNativeMessage(std::string_view method, const std::string& text) override {
    if (method != "SuccessResponse" && method != "FailedRequest" && method != "Ping") return false;
    got.push_back({std::string(method), text, std::this_thread::get_id()});
    return true;
  }
};

class Bridge : public telemetrytest::TelemetryTest {
 protected:
  // Messages are addressed by object name. The default is the name under which the OrvoPost test
  // receives its answers.
  Inbox* MakeInbox(const std::string& name = "Orvo") {
    return engine::GameObject::Create(name)->AddComponent<Inbox>();
  }
};

}  // namespace

// The same NativeClass is used before and after Register(): the name is looked up at the call, so
// the first create fails and the second works.
TEST_F(Bridge, TheControllerClassIsCreatedWithTheActivity) {
  NativeClass cls("com.quarn.orvosdk.OrvoController");
  // The engine's bridge brings no class of its own: the telemetry registers its controller.
  auto unknown = cls.CallStatic("create", {NativeBridge::CurrentActivity()});
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error.find("java.lang.ClassNotFoundException"), std::string::npos) << unknown.error;
  OrvoSDK::OrvoController::Register();
  auto ok = cls.CallStatic("create", {NativeBridge::CurrentActivity()});
  ASSERT_TRUE(ok.ok()) << ok.error;
  // get_if gives null when the result holds another type, and the pointer inside may be null as
  // well, so both are checked before use.
  auto* obj = std::get_if<std::shared_ptr<engine::NativeObject>>(&ok.value);
  ASSERT_TRUE(obj && *obj);
  EXPECT_EQ((*obj)->className(), "com.quarn.orvosdk.OrvoController");

  // One thing is wrong in each case: the missing activity, the method name, the class name. The
  // failure has to come back as a Java-style error in the result.
  struct Case {
    const char* cls;
    const char* method;
    engine::NativeArgs args;
  } bad[] = {{"com.quarn.orvosdk.OrvoController", "create", {}},
             {"com.quarn.orvosdk.OrvoController", "destroy", {NativeBridge::CurrentActivity()}},
             {"com.quarn.orvosdk.Missing", "create", {NativeBridge::CurrentActivity()}}};
  for (const auto& c : bad) {
    auto r = NativeClass(c.cls).CallStatic(c.method, c.args);
    EXPECT_FALSE(r.ok()) << c.cls << "." << c.method;
    EXPECT_NE(r.error.find("java.lang."), std::string::npos);
  }
  // Methods check their arguments like the Java side would.
  auto post = (*obj)->Call("OrvoPost", {std::string("u"), std::string("b"), std::string("g"), std::string("a"), int64_t{1}, int64_t{2}});
  // The plugin's OrvoPost also takes four strings and two numbers; here both numbers are int64_t,
  // and the call must be refused.
  EXPECT_FALSE(post.ok());
  EXPECT_FALSE((*obj)->Call("Unknown").ok());
}

TEST_F(Bridge, AdvertisingIdAndBuildNumberThroughThePlugin) {
  EXPECT_EQ(OrvoAndroidPlugin::IDFA(), "");  // no controller yet
  EXPECT_TRUE(Logged("IDFA "));
  EXPECT_EQ(OrvoAndroidPlugin::BuildNo(), "");
  OrvoAndroidPlugin::Init();
  ASSERT_TRUE(OrvoAndroidPlugin::HasController());
  std::string idfa = OrvoAndroidPlugin::IDFA();  // asked again now that a controller exists
  // The text form of a version 4 UUID: 36 characters, with the version digit at index 14, after 8
  // digits, a dash, 4 digits and a dash.
  EXPECT_EQ(idfa.size(), 36u);
  EXPECT_EQ(idfa[14], '4');
  EXPECT_EQ(OrvoAndroidPlugin::BuildNo(), OrvoSDK::OrvoController::BuildNumberFromVersion(engine::Application::version));

  // Kept in the data directory: a new launch gets the same id.
  OrvoAndroidPlugin::Reset_();
  OrvoAndroidPlugin::Init();
  EXPECT_EQ(OrvoAndroidPlugin::IDFA(), idfa);
  // The comparison is exact, so the file holds the id alone, without a line end.
  EXPECT_EQ(*engine::Files::ReadText(engine::Files::DataPath("advertising_id")), idfa);

  // Major * 10000 + minor * 100 + patch: "1.2.3" gives 10000 + 200 + 3 = 10203. Missing parts
  // count as 0, so "3.14" gives 31400, and text without a number gives 0.
  struct Case {
    const char* version;
    const char* number;
  } numbers[] = {{"0.1.0", "100"}, {"1.2.3", "10203"}, {"2", "20000"}, {"3.14", "31400"}, {"x", "0"}, {"", "0"}};
  for (const auto& c : numbers) EXPECT_EQ(OrvoSDK::OrvoController::BuildNumberFromVersion(c.version), c.number) << c.version;
}

TEST_F(Bridge, MessagesArriveOnTheMainThreadInTheNextFrame) {
  Inbox* inbox = MakeInbox("Receiver");
  // Shares the receiver's name but is created inactive, so delivery has to pass it over.
  auto* hidden = engine::GameObject::Create("Receiver", nullptr, false);
  Inbox* hiddenInbox = hidden->AddComponent<Inbox>();
  NativeBridge::SendMessage("Receiver", "Ping", "one");
  // Joined at once, so "two" is queued before the sends below and the order checked later is
  // fixed.
  std::thread([] { NativeBridge::SendMessage("Receiver", "Ping", "two"); }).join();
  NativeBridge::SendMessage("Nobody", "Ping", "lost");
  NativeBridge::SendMessage("Receiver", "NoSuchMethod", "x");
  EXPECT_TRUE(inbox->got.empty());
  // The two messages that nobody will take count as well: the receiver is looked for at delivery,
  // not when sending.
  EXPECT_EQ(NativeBridge::PendingMessages(), 4u);
  RunFrames(1);
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[0].text, "one");
  EXPECT_EQ(inbox->got[1].text, "two");
  // "two" was sent from another thread, yet it has to be handled on this one.
  EXPECT_EQ(inbox->got[1].thread, std::this_thread::get_id());
  EXPECT_TRUE(hiddenInbox->got.empty());
  EXPECT_TRUE(LoggedContaining("no active object named Nobody"));
  EXPECT_TRUE(Logged("SendMessage NoSuchMethod has no receiver!"));
  EXPECT_EQ(NativeBridge::PendingMessages(), 0u);
}

TEST_F(Bridge, OrvoPostAnswersExactlyOncePerRequest) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  Inbox* inbox = MakeInbox();
  OrvoAndroidPlugin::Init();
  // This path fails with an answer from a live server, while the refused address below fails
  // without one.
  server.SetRule("/new/v2/data/session", ServerRule{503, std::string("{}")});
  const std::string ok = server.BaseUrl() + "/new/v2/data/event";
  const std::string failing = server.BaseUrl() + "/new/v2/data/session";
  const std::string refused = TelemetryServer::RefusedBaseUrl() + "/new/v2/data/event";
  const std::string body = R"({"user_id":"user-3","type":"t"})";
  // One signature serves all three posts, because it covers the body and not the address.
  const std::string sig = TelemetryServer::Sign(body, TelemetryServer::kSecret);
  // The last two arguments are the try count and the time of the last try. They differ in each
  // post, so that a failure can be traced to its request.
  OrvoAndroidPlugin::OrvoPost(ok, body, TelemetryServer::kAppId, sig, 1, 111);
  OrvoAndroidPlugin::OrvoPost(failing, body, TelemetryServer::kAppId, sig, 2, 222);
  OrvoAndroidPlugin::OrvoPost(refused, body, TelemetryServer::kAppId, sig, 3, 333);
  ASSERT_TRUE(PumpUntil([&] { return inbox->got.size() >= 3; }));
  // The wait above ends at three answers; these extra frames give a surplus one time to show up
  // before the exact count.
  RunFrames(5);
  ASSERT_EQ(inbox->got.size(), 3u);

  int successes = 0;
  // The answers may come in any order, so a failure is recognised by its try count: 2 belongs to
  // the 503 and time 222, 3 to the refused address and time 333. Both numbers come back as they
  // were sent.
  for (const auto& m : inbox->got) {
    if (m.method == "SuccessResponse") {
      ++successes;
      EXPECT_EQ(m.text, TelemetryServer::DefaultBody("/new/v2/data/event"));
      continue;
    }
    ASSERT_EQ(m.method, "FailedRequest");
    auto j = engine::ParseJson(m.text);
    ASSERT_TRUE(j.ok()) << m.text;
    EXPECT_EQ((*j.value)["data"], body);
    EXPECT_EQ((*j.value)["userId"], "user-3");
    const int tries = (*j.value)["tryCount"];
    EXPECT_TRUE(tries == 2 || tries == 3);
    EXPECT_EQ((*j.value)["lastTryTS"], tries == 2 ? 222 : 333);
    EXPECT_EQ((*j.value)["url"], tries == 2 ? failing : refused);
  }
  EXPECT_EQ(successes, 1);
  // Shows that the 503 came from the rule and not from a bad signature, which would have been
  // answered with 401.
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.accepted) << r.path;
}

TEST_F(Bridge, ConsentPopUpsAndWebPagesAreHandedToTheUi) {
  OrvoAndroidPlugin::Init();
  std::vector<std::array<std::string, 5>> popups;
  std::vector<std::string> pages;
  auto t1 = OrvoSDK::OrvoController::consentPopUpRequested.Add([&](const std::array<std::string, 5>& t) { popups.push_back(t); });
  auto t2 = OrvoSDK::OrvoController::webPageRequested.Add([&](const std::string& url) { pages.push_back(url); });
  OrvoAndroidPlugin::ShowConsentPopUp("Title", "Message", "Terms", "Privacy", "OK");
  OrvoAndroidPlugin::OpenWebPage("https://example.test/tos");
  // Neither this address nor the file one may reach the subscriber; just the https page does.
  OrvoAndroidPlugin::OpenWebPage("javascript:alert(1)");
  OrvoAndroidPlugin::OpenWebPage("file:///etc/passwd");
  // The handlers hold references to this test's local vectors, so they must be gone before it
  // returns.
  OrvoSDK::OrvoController::consentPopUpRequested.Remove(t1);
  OrvoSDK::OrvoController::webPageRequested.Remove(t2);
  // No frame is run before these checks: both events have to fire within the plugin's calls.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0][0], "Title");
  EXPECT_EQ(popups[0][4], "OK");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], "https://example.test/tos");
  EXPECT_TRUE(Logged("Try Open Web Page"));
}

TEST_F(Bridge, BothPostPathsSendTheHeadersInTheContractOrder) {
  // Each search text begins with a line break, so it matches only at the start of a header line.
  // Other headers may stand in between, as just the relative positions are compared.
  auto order = [](const std::string& req) {
    auto a = req.find("\r\nContent-Type: application/json\r\n");
    auto b = req.find("\r\nx-authorization: ");
    auto c = req.find("\r\nx-app-id: " + std::string(TelemetryServer::kAppId) + "\r\n");
    return a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b && b < c;
  };
  {
    // The raw request text is needed here, since TelemetryServer records header values but not
    // their order.
    testsupport::RawHttpServer raw;
    MakeInbox();
    OrvoAndroidPlugin::Init();
    OrvoAndroidPlugin::OrvoPost(raw.BaseUrl() + "/new/v2/data/event", "{}", TelemetryServer::kAppId, "sig", 1, 1);
    ASSERT_TRUE(PumpUntil([] { return engine::HttpClient::ActiveCount() == 0; }));
    std::string req = raw.Request();
    EXPECT_TRUE(order(req)) << req;
  }
  {
    testsupport::RawHttpServer raw;
    // This path takes its address from the static baseUrl, not from an argument, so it is set
    // before sending.
    OrvoSDK::OrvoBase::baseUrl = raw.BaseUrl();
    std::shared_ptr<engine::WebRequest> request;
    OrvoSDK::OrvoNetwork::SendWebRequest(
        OrvoSDK::DataModels::OrvoRequest(OrvoSDK::DataModels::OrvoRequest::RequestType::USER, OrvoSDK::DataModels::BaseData()),
        request);
    ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
    std::string req = raw.Request();
    EXPECT_TRUE(order(req)) << req;
    // rfind with position 0 can match only at the very start, so this checks what the request
    // begins with.
    EXPECT_EQ(req.rfind("POST /new/v2/user HTTP/1.1\r\n", 0), 0u);
  }
}
