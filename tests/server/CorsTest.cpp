// The browser build's reports: preflights answered for the origins an app allows, the CORS headers
// on that app's answers, and nothing of either for any other origin or for the dashboard.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "server/core/Cors.h"

using namespace servertest;

namespace {

// Sends preflights and signed reports to a running backend and checks the status and CORS headers
// of the answers, then parses apps files without a server. Preflight builds the OPTIONS request by
// hand and leaves out the origin or method header when its argument is empty, which the cases for
// an ordinary OPTIONS need. The first two tests rest on the origins that the fixture's apps allow,
// and differ in what the server can know: a preflight does not say which app it is for, a report
// does.
httplib::Result Preflight(httplib::Client& c, const std::string& path, const std::string& origin,
                          const std::string& method = "POST") {
  httplib::Request req;
  req.method = "OPTIONS";
  req.path = path;
  if (!origin.empty()) req.headers.emplace("Origin", origin);
  if (!method.empty()) req.headers.emplace("Access-Control-Request-Method", method);
  req.headers.emplace("Access-Control-Request-Headers", "content-type,x-app-id,x-authorization");
  return c.send(req);
}

TEST_F(BackendTest, PreflightsForAllowedOriginsOnly) {
  struct Case {
    const char* name;
    std::string origin, method;
    int status;
    bool cors;
  };
  // The origin is compared whole: scheme, host and port must all match, so port 8081 or a trailing
  // slash is enough for a 403. Another app's origin still gets 204, because a preflight only lists
  // x-app-id as a header name and carries no value for it. Without an origin or a requested method
  // the request is no preflight, and the path answers 405 as to any wrong method.
  std::vector<Case> cases = {
      {"the local page", "http://127.0.0.1:8080", "POST", 204, true},
      {"the game's second origin", "https://play.example.test", "POST", 204, true},
      {"another app's origin", "https://other.example.test", "POST", 204, true},
      {"an unknown origin", "https://evil.example.test", "POST", 403, false},
      {"the right host on another port", "http://127.0.0.1:8081", "POST", 403, false},
      {"the right host over another scheme", "https://127.0.0.1:8080", "POST", 403, false},
      {"a trailing slash", "http://127.0.0.1:8080/", "POST", 403, false},
      {"an opaque origin", "null", "POST", 403, false},
      {"a method the client never uses", "http://127.0.0.1:8080", "PUT", 403, false},
      {"no origin: an ordinary OPTIONS", "", "POST", 405, false},
      {"no requested method", "http://127.0.0.1:8080", "", 405, false},
  };
  for (const auto& ep : backend::Endpoints()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ep.path) + ": " + c.name);
      auto r = Preflight(*client, ep.path, c.origin, c.method);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, c.status);
      EXPECT_EQ(r->has_header("Access-Control-Allow-Origin"), c.cors);
      if (!c.cors) continue;
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.origin);
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "POST");
      // Exactly the headers the game's client sets on a report.
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Content-Type, x-authorization, x-app-id");
      // The allowed origin echoes the request's, so a cache must not hand one origin's answer to
      // another.
      EXPECT_EQ(r->get_header_value("Vary"), "Origin");
    }
  }
  // The dashboard has no cross-origin access at all.
  auto dash = Preflight(*client, "/dashboard", "http://127.0.0.1:8080", "GET");
  ASSERT_TRUE(dash);
  EXPECT_FALSE(dash->has_header("Access-Control-Allow-Origin"));
  // No preflight may leave a stored report behind.
  EXPECT_EQ(Count(), 0);
}

TEST_F(BackendTest, AnswersCarryCorsHeadersForTheirAppsOriginsOnly) {
  struct Case {
    const char* name;
    std::string app, origin;
    bool goodSignature;
    int status;
    bool cors;
  };
  // Here the app is known, so the origin is held against that app's own list. A mismatch does not
  // refuse the report: it is answered 200 without the headers, and it is the browser that keeps
  // the answer from the page. A refused report from an allowed origin does carry them, so that the
  // page can read the 401. An unknown app has no list, hence no headers.
  std::vector<Case> cases = {
      {"allowed origin", kGameApp, "http://127.0.0.1:8080", true, 200, true},
      {"allowed origin, refused report", kGameApp, "https://play.example.test", false, 401, true},
      {"origin of another app", kGameApp, "https://other.example.test", true, 200, false},
      {"unknown origin", kGameApp, "https://evil.example.test", true, 200, false},
      {"no origin (the desktop game)", kGameApp, "", true, 200, false},
      {"the other app from its origin", kOtherApp, "https://other.example.test", true, 200, true},
      {"unknown app from an allowed origin", "no-such-app", "http://127.0.0.1:8080", true, 401, false},
  };
  int64_t order = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = RecordBody(RequestType::EVENT, "cors-device", ++order, "u-1");
    // The signature is made with the secret of the app named in the header; "00" stands in where
    // the report has to be refused.
    httplib::Headers h = {{"x-app-id", c.app},
                          {"x-authorization", c.goodSignature ? backend::HmacSha256Hex(SecretOf(c.app), body) : "00"}};
    if (!c.origin.empty()) h.emplace("Origin", c.origin);
    auto r = client->Post(PathOf(RequestType::EVENT).c_str(), h, body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_EQ(r->has_header("Access-Control-Allow-Origin"), c.cors);
    if (c.cors) {
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.origin);
    }
  }
  // The origin is one the game allows and the token is right, so the missing header shows that the
  // dashboard ignores the apps' origins.
  auto dash = client->Get("/api/daily", {{"Authorization", "Bearer admin-token-1"}, {"Origin", "http://127.0.0.1:8080"}});
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->status, 200);
  EXPECT_FALSE(dash->has_header("Access-Control-Allow-Origin"));
}

TEST(AppsFile, AllowedOriginsMustBeOrigins) {
  // The origins are pasted in as raw JSON, so a case can also give a value that is no list or a
  // list of something other than strings.
  auto parse = [](const std::string& origins, std::string& err) {
    return backend::AppsConfig::Parse(
        R"({"apps": [{"app_id": "a", "secret": "s", "allowed_origins": )" + origins + "}]}", err);
  };
  std::string err;
  auto ok = parse(R"(["http://127.0.0.1:8080", "https://games.example"])", err);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(ok->apps()[0].allowed_origins.size(), 2u);
  // In turn: a bare string, a wildcard, a trailing slash, upper case, another scheme, a port with
  // a letter, a path, the opaque origin, an empty text, a number, a missing host and an empty
  // port.
  for (const char* bad : {R"("http://a")", R"(["*"])", R"(["http://a/"])", R"(["HTTP://A"])", R"(["ftp://a"])",
                          R"(["http://a:8x"])", R"(["http://a/path"])", R"(["null"])", R"([""])", R"([1])",
                          R"(["http://"])", R"(["http://a:"])"}) {
    SCOPED_TRACE(bad);
    // Cleared so that the message checked below belongs to this case and not to the one before.
    err.clear();
    EXPECT_FALSE(parse(bad, err));
    EXPECT_NE(err.find("allowed_origins"), std::string::npos) << err;
  }
}

}  // namespace
