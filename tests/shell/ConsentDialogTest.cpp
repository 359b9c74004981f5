// The consent dialog of the desktop build: shown when the backend asks for consent, its links open
// with the system's handler, and the start-up waits for the confirm button.
#include <gtest/gtest.h>

#include "content/ui/ShellScenes.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/UrlOpener.h"
#include "engine/net/WebRequest.h"
#include "shell/ConsentDialog.h"
#include "support/TelemetryServer.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoNetwork.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

// Adds to the shell fixture a way to run frames and network traffic together, since the dialog
// depends on answers that arrive over HTTP.
class ConsentDialogTest : public ShellTest {
 protected:
  static void Pump(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Polls before the tick, so an answer that has come in can be handled in the same frame.
      engine::HttpClient::Poll(2);
      engine::Engine::Tick();
    }
  }
  static bool PumpUntil(const std::function<bool()>& done) {
    // Stops after 2000 frames, so a condition that never comes true ends as a failed assertion and
    // not as a hang. If it already holds, no frame is run.
    for (int i = 0; i < 2000 && !done(); ++i) Pump(1);
    return done();
  }
};
}  // namespace

TEST_F(ConsentDialogTest, TheDialogShowsTheBackendsTextsOpensItsLinksAndEndsOnConfirm) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  server.SetRule("/new/v2/user",
                 ServerRule{200, std::string(R"({"user_id":"user-42","country_code":"DE","is_first_open":true,)"
                                             R"("compliance_content":{"header":"Your data","content":"We count levels.",)"
                                             R"("tos_text":"Terms","pp_text":"Privacy","tos_url":"https://example.test/tos",)"
                                             R"("pp_url":"https://example.test/pp","ok_text":"Agree"}})")});
  std::vector<std::string> opened;
  // Takes the place of the system's handler, so the test opens no browser. Returning true reports
  // the page as opened.
  engine::UrlOpener::handler = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  // The app id, secret and address point the telemetry at the local server, and they have to be in
  // place before EnsureTelemetry and Init.
  OrvoSDK::OrvoBase::appID = TelemetryServer::kAppId;
  OrvoSDK::OrvoBase::appSecret = TelemetryServer::kSecret;
  OrvoSDK::OrvoBase::baseUrl = server.BaseUrl();
  content::ui::EnsureTelemetry();
  auto* orvo = OrvoSDK::Orvo::Instance();
  ASSERT_NE(orvo, nullptr);
  auto* dialog = engine::FindObjectOfType<Quarn::Loft::UI::ConsentDialog>(true);
  ASSERT_NE(dialog, nullptr);
  orvo->Init();
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }));
  EXPECT_EQ(dialog->headerText->text, "Your data");
  EXPECT_EQ(dialog->contentText->text, "We count levels.");
  EXPECT_EQ(dialog->okButton->GetComponentInChildren<engine::ui::Text>(true)->text, "Agree");
  EXPECT_EQ(server.Count("/new/v2/open/init"), 0u);  // the start-up waits for the answer

  dialog->tosButton->onClick.Raise();
  // Waits for the dialog as well as for the link, because the next button can be used only while
  // the dialog is up.
  ASSERT_TRUE(PumpUntil([&] { return !opened.empty() && dialog->IsShown(); }));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/tos"}));
  dialog->ppButton->onClick.Raise();
  ASSERT_TRUE(PumpUntil([&] { return opened.size() == 2 && dialog->IsShown(); }));
  EXPECT_EQ(opened[1], "https://example.test/pp");
  // Following both links doesn't count as consent; the start-up is still waiting.
  EXPECT_FALSE(OrvoSDK::Orvo::IsInit());

  dialog->okButton->onClick.Raise();
  // Confirming lets the start-up go on, which sends the one open/init request counted below.
  ASSERT_TRUE(PumpUntil([] { return OrvoSDK::Orvo::IsInit(); }));
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_TRUE(orvo->IsComplianceAccepted());
  EXPECT_EQ(server.Count("/new/v2/open/init"), 1u);
  EXPECT_TRUE(OrvoSDK::OrvoNetwork::isOpenRequestSuccess);
}

TEST_F(ConsentDialogTest, OnlyWebPagesAreOpenedAndNeverThroughAShell) {
  std::vector<std::string> opened;
  // The handler accepts whatever it is given, so a false result below can come only from the check
  // inside Open.
  engine::UrlOpener::handler = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  // The scheme may be in capitals, but it has to be http or https with a host after it; a line
  // break inside the address is enough to refuse it.
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.test/tos", true}, {"HTTP://example.test/a?b=1", true}, {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},      {"https://x.test/\n; rm -rf /", false}, {"", false}, {"https://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Emptied for each case, so the size afterwards is 1 if the handler was reached and 0 if not.
    opened.clear();
    EXPECT_EQ(engine::UrlOpener::Open(c.url), c.opens);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
  }
}
