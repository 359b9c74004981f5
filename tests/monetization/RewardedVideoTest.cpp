/*
 * Drives the rewarded-video flow, the toast stack and the offer prompt through simulated time and
 * checks what a player would see. A test builds its objects by hand, keeps the parent inactive
 * until its component has been given its parts, then activates it and steps time with RunFor or
 * RunFrames. The video tests share one chain: Setup starts a periodic check, the check moves the
 * status, and buttons and payouts follow that status. The order of calls therefore matters, since
 * a callback registered or a button activated too early behaves differently. Waits are chosen
 * slightly longer than the interval they have to cover.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "monetization/MessageSender.h"
#include "monetization/OfferPromptBase.h"
#include "monetization/RWConfig.h"
#include "monetization/SpinnerBtn.h"
#include "shell/PlayerPrefKeys.h"
#include "tests/monetization/MonetizationFixture.h"

namespace {
using montest::ads::RWConfig;
using montest::ads::RWStatus;

class RewardedVideoTest : public montest::MonetizationTest {};

TEST_F(RewardedVideoTest, StatusTurnsAvailableOnlyOnceTheCheckRuns) {
  auto* manager = MakeManager();
  auto* status = manager->rwStatusHandler();
  std::vector<RWStatus> heard;
  engine::Subscriptions subs;
  // The callback holds `heard` by reference; `heard` is declared before `subs`, so it is destroyed
  // after it.
  subs.Add(status->OnRwStatusChange, [&](RWStatus s) { heard.push_back(s); });
  // Without Setup no check runs: a full second, ten times the 0.1 s interval, leaves the status as
  // it was.
  RunFor(1.0f);
  EXPECT_EQ(status->RwStatus(), RWStatus::Unavailable);

  status->Setup();
  RunFor(0.12f);
  EXPECT_EQ(status->RwStatus(), RWStatus::Available);
  EXPECT_EQ(heard, (std::vector<RWStatus>{RWStatus::Available}));

  // A reset drops it until the check sets it again; any other value is overwritten within 0.1 s.
  manager->RewardedVideoHandler()->ResetRwCheck();
  EXPECT_EQ(status->RwStatus(), RWStatus::Unavailable);
  RunFor(0.12f);
  status->SetRwStatus(RWStatus::Watching);
  // The repeated value must raise no second event, which is why Watching stands once in the list
  // below.
  status->SetRwStatus(RWStatus::Watching);
  RunFor(0.12f);
  EXPECT_EQ(heard, (std::vector<RWStatus>{RWStatus::Available, RWStatus::Unavailable, RWStatus::Available,
                                          RWStatus::Watching, RWStatus::Available}));
}

TEST_F(RewardedVideoTest, RewardsArePaidOnlyWhenRegisteredWhileAvailableAndWithDebugAds) {
  auto* manager = MakeManager();
  auto* videos = manager->RewardedVideoHandler();
  int paid = 0, failed = 0;

  // Registered while unavailable: dropped, so nothing is paid later.
  RWConfig::SetIsDebugAdsEnable(true);
  videos->OnSuccess([&] { ++paid; }).OnFail([&] { ++failed; });
  manager->rwStatusHandler()->Setup();
  RunFor(0.12f);
  // By now a video is available and debug ads are on, so the dropped callback is what keeps `paid`
  // at 0.
  videos->ShowRewarded("early");
  EXPECT_EQ(paid, 0);

  // Registered while available, without debug ads: nothing happens.
  RWConfig::SetIsDebugAdsEnable(false);
  videos->OnSuccess([&] { ++paid; });
  videos->ShowRewarded("plain");
  EXPECT_EQ(paid, 0);
  // The event ID is recorded even though the request paid nothing.
  EXPECT_EQ(videos->EventID(), "plain");

  // With debug ads: paid inside the call, once; a second video without a new callback pays nothing.
  RWConfig::SetIsDebugAdsEnable(true);
  videos->ShowRewarded("debug");
  // The first of these two calls spends the callback left over from the "plain" request, which did
  // not use it up. The second finds none, so `paid` stops at 1.
  videos->ShowRewarded("debug");
  EXPECT_EQ(paid, 1);
  videos->OnSuccess([&] { ++paid; });
  videos->ShowRewarded("debug");
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(failed, 0);

  // While a video is being watched, a request is ignored.
  videos->OnSuccess([&] { ++paid; });
  manager->rwStatusHandler()->SetRwStatus(RWStatus::Watching);
  // No time may pass between setting Watching and this call: the next check would turn the status
  // back to Available and the request would go through.
  videos->ShowRewarded("watching");
  EXPECT_EQ(paid, 2);
  EXPECT_NE(videos->EventID(), "watching");
}

TEST_F(RewardedVideoTest, SpinnerWithoutManagerKeepsItsIconsAndIgnoresLaterStatus) {
  auto* btn = engine::GameObject::Create("Spinner", nullptr, false);
  auto* adsIcon = engine::GameObject::Create("Ads", btn->transform());
  // The icons start in the state expected at the end, ads shown and spinner hidden, so a button
  // that touched either would be noticed.
  auto* spinner = engine::GameObject::Create("Spin", btn->transform(), false);
  auto* s = btn->AddComponentWith<SpinnerBtn>([&](SpinnerBtn& b) {
    b.adsIcon = adsIcon;
    b.spinnerIcon = spinner;
  });
  // The button is activated before a manager exists. That order is the case under test: the
  // manager made afterwards reaches Available, yet the button does not pick it up.
  btn->SetActive(true);
  auto* manager = MakeManager();
  manager->rwStatusHandler()->Setup();
  RunFor(0.5f);
  EXPECT_TRUE(adsIcon->activeSelf());
  EXPECT_FALSE(spinner->activeSelf());
  EXPECT_FALSE(s->IsSpinning());
  EXPECT_FALSE(s->IsAdAvailable());
}

TEST_F(RewardedVideoTest, SpinnerSpinsUntilAVideoIsAvailable) {
  auto* manager = MakeManager();
  auto* btn = engine::GameObject::Create("Spinner", nullptr, false);
  auto* adsIcon = engine::GameObject::Create("Ads", btn->transform());
  // Both icons start active here, so the hidden ads icon checked below is the work of the button's
  // activation while no video is available.
  auto* spinner = engine::GameObject::Create("Spin", btn->transform());
  auto* s = btn->AddComponentWith<SpinnerBtn>([&](SpinnerBtn& b) {
    b.adsIcon = adsIcon;
    b.spinnerIcon = spinner;
  });
  btn->SetActive(true);
  EXPECT_FALSE(adsIcon->activeSelf());
  EXPECT_TRUE(spinner->activeSelf());
  EXPECT_TRUE(s->IsSpinning());
  RunFor(1.5f);
  // Half way through the 3 s turn the icon has turned well away from where it started.
  const glm::vec3 facing = spinner->transform()->localRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_LT(facing.z, 0.5f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-4f) << "about the vertical axis";

  manager->rwStatusHandler()->Setup();
  RunFor(0.12f);
  EXPECT_TRUE(s->IsAdAvailable());
  EXPECT_TRUE(adsIcon->activeSelf());
  EXPECT_FALSE(spinner->activeSelf());
  EXPECT_FALSE(s->IsSpinning());

  manager->RewardedVideoHandler()->ResetRwCheck();
  // No frame is run after the reset: the button must react inside the status change itself.
  EXPECT_TRUE(s->IsSpinning());
  btn->SetActive(false);
  EXPECT_FALSE(adsIcon->activeSelf());
  EXPECT_FALSE(spinner->activeSelf());
  EXPECT_FALSE(s->IsSpinning());
}

// A toast canvas with `count` holders of 100 x 72 (default: the sender's authored timings).
struct Toasts {
  MessageSender* sender = nullptr;
  // `rects[i]` and `texts[i]` belong to the same holder, in the order the sender receives them.
  std::vector<engine::ui::RectTransform*> rects;
  std::vector<engine::ui::Text*> texts;
};
Toasts MakeToasts(int count) {
  Toasts t;
  auto* canvas = engine::GameObject::CreateWith<engine::ui::RectTransform>("Canvas", nullptr, false);
  canvas->AddComponent<engine::ui::Canvas>();
  for (int i = 0; i < count; ++i) {
    // Holders start inactive, so the tests can read activeSelf as "this toast is on screen".
    auto* h = engine::GameObject::CreateWith<engine::ui::RectTransform>("Holder" + std::to_string(i), canvas->transform(), false);
    h->AddComponent<engine::ui::AlphaGroup>();
    auto* label = engine::GameObject::CreateWith<engine::ui::RectTransform>("Label", h->transform());
    t.texts.push_back(label->AddComponent<engine::ui::Text>());
    t.rects.push_back(static_cast<engine::ui::RectTransform*>(h->transform()));
    t.rects.back()->SetSizeDelta({100.0f, 72.0f});
  }
  t.sender = canvas->AddComponentWith<MessageSender>([&](MessageSender& m) {
    for (auto* r : t.rects) m.messageHolders.push_back(r);
    // A toast lives 0.3 + 1.0 + 0.3 = 1.6 s and starts to fade at 1.3 s; the waits in the tests
    // below are worked out from these figures.
    m.scaleUpDuration = 0.3f;
    m.waitTime = 1.0f;
    m.alphaDuration = 0.3f;
  });
  canvas->SetActive(true);
  return t;
}

TEST_F(RewardedVideoTest, ThreeToastsOnTwoHoldersReuseTheFirst) {
  Toasts t = MakeToasts(2);
  auto* sender = t.sender;
  auto& rects = t.rects;
  auto& texts = t.texts;

  sender->SpawnMessage("one");
  sender->SpawnMessage("two");
  EXPECT_EQ(texts[0]->text, "one");
  EXPECT_EQ(texts[1]->text, "two");
  // Past the 0.3 s rise but before the fade at 1.3 s, so both toasts are at rest.
  RunFor(0.5f);
  // The newest stands where a toast rises to; the older one has moved up out of its way.
  EXPECT_NEAR(rects[1]->anchoredPosition().y, engine::Screen::height * 0.25f, 1.0f);
  EXPECT_NEAR(rects[0]->anchoredPosition().y, engine::Screen::height * 0.25f + 72.0f * MessageSender::kStackSpacing, 1.0f);
  EXPECT_NEAR(rects[0]->localScale().x, 1.0f, 1e-4f);

  // Sent at 0.5 s. With two holders the cursor has gone 0, 1 and back to 0, so this message takes
  // over the first holder although its toast is still showing.
  sender->SpawnMessage("three");
  EXPECT_EQ(texts[0]->text, "three");
  EXPECT_EQ(rects[0]->localScale().x, 0.0f) << "the first holder starts over";
  EXPECT_EQ(rects[0]->anchoredPosition().y, 0.0f);
  // The cursor names the holder for the next message: three messages on two holders leave it at 3
  // % 2 = 1.
  EXPECT_EQ(sender->Cursor(), 1);
  EXPECT_EQ(texts[1]->text, "two");
  RunFor(0.5f);
  EXPECT_NEAR(rects[0]->anchoredPosition().y, engine::Screen::height * 0.25f, 1.0f);
  EXPECT_NEAR(rects[1]->anchoredPosition().y, engine::Screen::height * 0.25f + 72.0f * MessageSender::kStackSpacing, 1.0f)
      << "the older one moves up";

  // The clock reaches 2.0 s. The second toast ended at 1.6 s; the third, started at 0.5 s, fades
  // from 1.8 s to 2.1 s.
  RunFor(1.0f);  // the second toast (0.3 + 1 + 0.3 s) is over, the restarted one is fading
  EXPECT_FALSE(rects[1]->gameObject()->activeSelf());
  EXPECT_TRUE(rects[0]->gameObject()->activeSelf());
  EXPECT_LT(rects[0]->GetComponent<engine::ui::AlphaGroup>()->alpha, 1.0f);
  RunFor(0.3f);
  EXPECT_FALSE(rects[0]->gameObject()->activeSelf());
}

// However many come, at once or a few frames apart, no two toasts on screen cover each other at
// any frame (scaled rectangles, those still at least faintly visible).
TEST_F(RewardedVideoTest, ToastsOnScreenTogetherNeverOverlap) {
  struct Case {
    int holders, messages;
    int framesApart;  // 0: all in one frame; < 0: a seeded random 0 to 40 frames apart
  };
  const Case cases[] = {{2, 2, 0}, {3, 3, 0}, {3, 5, 0}, {3, 3, 6}, {3, 8, 20}, {4, 12, -1}, {2, 9, -1}};
  engine::Random::InitState(28);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holders << " holders, " << c.messages << " messages, " << c.framesApart);
    Toasts t = MakeToasts(c.holders);
    int sent = 0, wait = 0, frames = 0, mostAtOnce = 0;
    // Goes on to at least 400 frames so that the last toasts can end after the sending is done;
    // with 8 messages 20 frames apart the last one leaves at frame 140. The cap of 2000 ends the
    // loop in any case.
    while ((sent < c.messages || frames < 400) && frames < 2000) {
      // With a gap of 0 `wait` stays at 0, so this loop sends the whole batch before the first
      // frame runs.
      while (sent < c.messages && wait <= 0) {
        t.sender->SpawnMessage("message " + std::to_string(sent++));
        wait = c.framesApart >= 0 ? c.framesApart : engine::Random::Range(0, 41);
      }
      RunFrames(1);
      ++frames;
      --wait;
      int atOnce = 0;
      for (std::size_t i = 0; i < t.rects.size(); ++i) {
        auto* a = t.rects[i];
        if (!a->gameObject()->activeSelf() || a->GetComponent<engine::ui::AlphaGroup>()->alpha <= 0.0f) continue;
        ++atOnce;
        for (std::size_t j = i + 1; j < t.rects.size(); ++j) {
          auto* b = t.rects[j];
          if (!b->gameObject()->activeSelf() || b->GetComponent<engine::ui::AlphaGroup>()->alpha <= 0.0f) continue;
          const float gap = std::abs(a->anchoredPosition().y - b->anchoredPosition().y);
          // Two rectangles are clear of each other when their centres are at least half the sum of
          // their scaled heights apart: 72 for two at full scale, 54 when one is at half scale.
          const float need = 0.5f * (72.0f * a->localScale().y + 72.0f * b->localScale().y);
          ASSERT_GE(gap, need) << "frame " << frames << ": \"" << t.texts[i]->text << "\" over \"" << t.texts[j]->text << "\"";
        }
      }
      mostAtOnce = std::max(mostAtOnce, atOnce);
    }
    EXPECT_EQ(sent, c.messages);
    // Without this a case whose toasts happened to come one at a time would pass without having
    // compared a single pair.
    EXPECT_GE(mostAtOnce, std::min(2, c.messages)) << "the case had toasts on screen together";
    for (auto* r : t.rects) EXPECT_FALSE(r->gameObject()->activeSelf()) << "every toast ends";
    // The sender sits on the canvas object, so this removes the canvas of the case before the next
    // one builds its own.
    engine::Destroy(t.sender->gameObject());
    RunFrames(1);
  }
}

TEST_F(RewardedVideoTest, OfferPromptOpensShowsRefuseLateAndClosesBackToItsPlace) {
  auto* root = engine::GameObject::Create("Prompt", nullptr, false);
  auto* panel = engine::GameObject::Create("Panel", root->transform(), false);
  // The close-up point set below differs from this place in x alone, 5 against 1, so x tells at
  // the end whether the panel came back.
  panel->transform()->SetPosition({1, 2, 3});
  auto* overlay = engine::GameObject::Create("Overlay", root->transform(), false);
  auto* accept = engine::GameObject::CreateWith<engine::ui::RectTransform>("Accept", panel->transform())
                     ->AddComponent<engine::ui::Button>();
  auto* refuseGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Refuse", panel->transform(), false);
  auto* refuse = refuseGo->AddComponent<engine::ui::Button>();
  auto* prompt = root->AddComponentWith<RewardedOfferBasePrompt>([&](RewardedOfferBasePrompt& p) {
    p.promptPanel = panel;
    p.overlay = overlay;
    p.acceptButton = accept;
    p.refuseButton = refuse;
    p.rewardedID = "double_reward";
  });
  root->SetActive(true);
  // The count is kept under the offer's ID, so raising it from outside is seen by the prompt with
  // the same rewardedID.
  PlayerPrefKeys::IncreasePromptShownCount("double_reward");
  EXPECT_EQ(prompt->GetPromptShowCount(), 1);

  int accepted = 0, refused = 0;
  prompt->OnAccept([&] { ++accepted; }).OnRefuse([&] { ++refused; }).SetCloseUpPoint({5, 2, 3});
  prompt->OpenPanel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(overlay->activeSelf());
  RunFor(0.35f);
  EXPECT_NEAR(panel->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_FALSE(refuseGo->activeSelf());
  // 0.35 + 1.8 = 2.15 s after opening, just past the delay of the refuse button.
  RunFor(1.8f);
  EXPECT_TRUE(refuseGo->activeSelf()) << "the refuse button shows 2 s after opening";

  // The click event is raised directly, without pointer input. The callback and the hiding of the
  // refuse button happen inside the call, while the panel needs the following 0.35 s to close.
  accept->onClick.Raise();
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(refuseGo->activeSelf());
  RunFor(0.35f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_NEAR(panel->transform()->position().x, 1.0f, 1e-4f) << "back at its start";
  // Hiding the refuse button and closing the panel must not count as a refusal.
  EXPECT_EQ(refused, 0);
}

}  // namespace
