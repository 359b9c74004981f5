/*
 * Runs a UserJourneyReporter on an engine clock that the tests advance themselves and checks which
 * journey report is stored, and when. A test first puts in place the stored report, durations or
 * ad switches it needs, makes its manager and reporter, lets a frame pass and only then calls
 * Setup(), which picks the journey from the stored report. From there on ticks move the journey,
 * while ads, focus changes and stalls disturb it. Results are read from two places: the stored
 * report, either traced or waited for, and the reporter's elapsedTime, which grows in whole
 * seconds.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "monetization/RWConfig.h"
#include "support/LogRecorder.h"
#include "tests/monetization/MonetizationFixture.h"

namespace {
using montest::ads::RWConfig;
using engine::Time;

// Every distinct stored report, with the real time it was first seen.
struct Trace {
  std::vector<std::pair<std::string, double>> changes;
  // Compares with the last entry only, so a report that returns after a different one gets a
  // second entry. The time is that of the sample, up to one tick after the change itself.
  void Sample() {
    std::string r = UserJourneyReporter::UserJourneyLatestReport();
    if (changes.empty() || changes.back().first != r) changes.emplace_back(r, Time::realtimeAsDouble());
  }
  // Gives the first time the report was seen, or -1 when it was never sampled.
  double TimeOf(const std::string& report) const {
    for (const auto& c : changes)
      if (c.first == report) return c.second;
    return -1.0;
  }
};

class UserJourneyTest : public montest::MonetizationTest {
 protected:
  static void RunTraced(Trace& t, double seconds, float dt = 0.25f) {
    const double end = Time::realtimeAsDouble() + seconds;
    // The 1e-6 keeps rounding in the summed ticks from adding one tick too many. With a sample
    // after each tick, a report that is replaced within the same tick is never seen.
    while (Time::realtimeAsDouble() < end - 1e-6) {
      engine::Engine::Tick(dt);
      t.Sample();
    }
  }
  // Real seconds until the stored report reads `report` (at most `limit`); -1 when it never does.
  static double SecondsUntil(const std::string& report, double limit, float dt = 0.25f) {
    const double start = Time::realtimeAsDouble();
    while (Time::realtimeAsDouble() - start < limit) {
      // Checked before the tick, so a report that already stands gives 0. One that first appears
      // with the tick that reaches the limit still gives -1.
      if (UserJourneyReporter::UserJourneyLatestReport() == report) return Time::realtimeAsDouble() - start;
      engine::Engine::Tick(dt);
    }
    return -1.0;
  }
};

struct AdsCase {
  bool ads;
  bool debugAds;
  int interstitials;  // shown in the first five journeys (the fifth ends after 390 s)
};

class FreshInstallJourneys : public UserJourneyTest, public ::testing::WithParamInterface<AdsCase> {};

TEST_P(FreshInstallJourneys, RunSixtySixtyThenNinetyEach) {
  const AdsCase c = GetParam();
  RWConfig::SetIsAdsEnable(c.ads);
  RWConfig::SetIsDebugAdsEnable(c.debugAds);
  auto* manager = MakeManager();
  int shown = 0;
  std::vector<float> scalesAfterClose;
  manager->InterHandler()->OnInterDisplayed = [&] { ++shown; };
  // Reads the scale inside the callback, so a clock restored only after the close callback would
  // be caught.
  manager->InterHandler()->OnInterClosed = [&] { scalesAfterClose.push_back(Time::timeScale); };
  auto* reporter = MakeReporter();
  RunFrames(1);
  Trace trace;
  reporter->Setup();
  // Taken before the first tick, so that Journey_1_Started carries the time of Setup() and the
  // first length is measured from there.
  trace.Sample();
  // The first four journeys take 60 + 60 + 90 + 90 = 300 s, so 305 s reaches the start of the
  // fifth but stays well short of its end.
  RunTraced(trace, 305.0);

  const double starts[5] = {trace.TimeOf("Journey_1_Started"), trace.TimeOf("Journey_2_Started"),
                            trace.TimeOf("Journey_3_Started"), trace.TimeOf("Journey_4_Started"),
                            trace.TimeOf("Journey_5_Started")};
  const double lengths[4] = {60, 60, 90, 90};
  for (int i = 0; i < 4; ++i) {
    // Stops here on the -1 of a missing report, which would make the difference below meaningless.
    ASSERT_GE(starts[i + 1], 0.0) << "journey " << i + 2 << " never started";
    EXPECT_NEAR(starts[i + 1] - starts[i], lengths[i], 0.6) << "journey " << i + 1;
    const double completed = trace.TimeOf("Journey_" + std::to_string(i + 1) + "_Completed");
    // Also fails when the completion was never sampled, since -1 lies before any start.
    EXPECT_GE(completed, starts[i]);
    EXPECT_LE(completed, starts[i + 1]);
  }
  EXPECT_EQ(UserJourneyReporter::JourneyLevel, 5);
  EXPECT_EQ(shown, c.interstitials);
  // With no interstitial shown this loop has nothing to check; the count above decides those
  // cases.
  for (float s : scalesAfterClose) EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(Time::timeScale, 1.0f);

  // Each completed journey is followed at once by the next one's start.
  for (std::size_t i = 0; i + 1 < trace.changes.size(); ++i) {
    const std::string& r = trace.changes[i].first;
    if (r.find("_Completed") == std::string::npos) continue;
    // "Journey_" is 8 characters long and stoi stops at the next underscore, so
    // "Journey_4_Completed" gives 4 and the next entry must be Journey_5_Started.
    const int n = std::stoi(r.substr(8));
    EXPECT_EQ(trace.changes[i + 1].first, "Journey_" + std::to_string(n + 1) + "_Started");
    EXPECT_LE(trace.changes[i + 1].second - trace.changes[i].second, 0.6);
  }
}

// Interstitials appear only with ads on and debug ads off, but the journey lengths must hold for
// all four combinations.
INSTANTIATE_TEST_SUITE_P(AdSwitches, FreshInstallJourneys,
                         ::testing::Values(AdsCase{true, false, 3}, AdsCase{false, false, 0}, AdsCase{true, true, 0},
                                           AdsCase{false, true, 0}));

TEST_F(UserJourneyTest, AnInterstitialTurnsTheClockOffAndOnInsideOneCall) {
  auto* manager = MakeManager();
  auto* reporter = MakeReporter();
  RunFrames(1);
  UserJourneyReporter::SetUserJourneyLatestReport("Journey_3_Started");
  reporter->Setup();
  // The extra 0.1 s carries the run past the 20th whole second, so the journey has a count that
  // the ad can reset.
  engine::Engine::RunFor(20.1f, 0.25f);
  // -1 marks a callback that did not run.
  float scaleWhenShown = -1.0f;
  manager->InterHandler()->OnInterDisplayed = [&] { scaleWhenShown = Time::timeScale; };
  testsupport::LogRecorder log;
  manager->InterHandler()->ShowInterstitial();
  // The displayed callback still sees a running clock, and no pause may outlast the call.
  EXPECT_EQ(scaleWhenShown, 1.0f);
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_TRUE(log.Contains("-----> Trying Show Inter"));
  EXPECT_TRUE(log.Contains("-----> Show Inter"));
  // Its closing starts the journey afresh.
  EXPECT_EQ(reporter->elapsedTime, 0.0f);
  EXPECT_TRUE(reporter->isCorRunning);
  EXPECT_EQ(UserJourneyReporter::UserJourneyLatestReport(), "Journey_3_Started");

  // Debug ads skip the placement entirely.
  engine::Engine::RunFor(5.1f, 0.25f);
  RWConfig::SetIsDebugAdsEnable(true);
  scaleWhenShown = -1.0f;
  manager->InterHandler()->ShowInterstitial();
  // The marker is untouched and the 5 s already counted stay, so a skipped placement neither calls
  // back nor restarts the journey.
  EXPECT_EQ(scaleWhenShown, -1.0f);
  EXPECT_EQ(reporter->elapsedTime, 5.0f);
}

// A journey joined at secondsIn, the count expected right after the video, and the seconds then
// left until its completion.
struct RewardCase {
  int journey;
  float secondsIn;
  float elapsedAfter;
  double secondsToEnd;
};

class RewardedVideoInJourney : public UserJourneyTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideoInJourney, LeavesAtLeastTheDelayBeforeTheJourneyEnds) {
  const RewardCase c = GetParam();
  // Keeps interstitials out of the run, because the closing of one would restart the journey and
  // spoil the count. Rewarded videos still pay in this mode.
  RWConfig::SetIsDebugAdsEnable(true);
  auto* manager = MakeManager();
  auto* reporter = MakeReporter();
  RunFrames(1);
  // Journey 1 is reached as on a fresh install, with nothing stored.
  if (c.journey > 1) UserJourneyReporter::SetUserJourneyLatestReport("Journey_" + std::to_string(c.journey) + "_Started");
  reporter->Setup();
  manager->rwStatusHandler()->Setup();
  engine::Engine::RunFor(c.secondsIn + 0.1f, 0.25f);
  // The expected reset is worked out from this count, so the rest means nothing if it is off.
  ASSERT_EQ(reporter->elapsedTime, c.secondsIn);

  bool rewarded = false;
  // Registered before the call below, since the reward is paid before ShowRewarded returns.
  manager->RewardedVideoHandler()->OnSuccess([&] {
    rewarded = true;
    EXPECT_EQ(reporter->elapsedTime, c.elapsedAfter) << "the timer is reset before the reward is paid";
  });
  manager->RewardedVideoHandler()->ShowRewarded("test_reward");
  EXPECT_TRUE(rewarded) << "the reward is paid inside the call";
  EXPECT_EQ(reporter->elapsedTime, c.elapsedAfter);
  const std::string done = "Journey_" + std::to_string(c.journey) + "_Completed";
  // The wide tolerance is for counting in whole seconds: part of the current second may already be
  // over when the video ends.
  EXPECT_NEAR(SecondsUntil(done, 200.0), c.secondsToEnd, 1.1);
}

// From journey 2 on, at least 60 s must remain. At 75 of 90 s only 15 are left, so the count goes
// back to 30; at 10 s there are 80 left and nothing changes; journey 2 at 40 of 60 s goes back to
// 0. Journey 1 is exempt and keeps its last 10 s.
INSTANTIATE_TEST_SUITE_P(Journeys, RewardedVideoInJourney,
                         ::testing::Values(RewardCase{3, 75, 30, 60}, RewardCase{3, 10, 10, 80},
                                           RewardCase{2, 40, 0, 60}, RewardCase{1, 50, 50, 10},
                                           RewardCase{4, 89, 30, 60}));

struct RelaunchCase {
  const char* stored;
  int level;
  const char* reportAfter;
  double secondsToComplete;
  bool warned;
};

class Relaunch : public UserJourneyTest, public ::testing::WithParamInterface<RelaunchCase> {};

// A stored start begins the same journey again from zero, and a stored completion begins the next
// one. Seconds counted before the relaunch are not carried over.
TEST_P(Relaunch, ResumesTheStoredJourney) {
  const RelaunchCase c = GetParam();
  // An empty string stands for an install that has stored no report.
  if (*c.stored) UserJourneyReporter::SetUserJourneyLatestReport(c.stored);
  auto* reporter = MakeReporter();
  RunFrames(1);
  testsupport::LogRecorder log;
  reporter->Setup();
  EXPECT_EQ(UserJourneyReporter::JourneyLevel, c.level);
  EXPECT_EQ(UserJourneyReporter::UserJourneyLatestReport(), c.reportAfter);
  EXPECT_EQ(reporter->elapsedTime, 0.0f);
  EXPECT_EQ(log.Warnings() > 0, c.warned);
  // Built from the expected level, not the stored text, so after "Journey_-3_Started" the report
  // awaited is Journey_1_Completed.
  const std::string done = "Journey_" + std::to_string(c.level) + "_Completed";
  EXPECT_NEAR(SecondsUntil(done, 200.0), c.secondsToComplete, 0.6);
}

// Numbers below 1 count as 1 without a warning: "Journey_0_Completed" leads on to journey 2, and
// "Journey_-3_Started" runs journey 1 while its text stays as stored. Text without a readable
// number falls back to journey 1 and warns.
INSTANTIATE_TEST_SUITE_P(
    StoredReports, Relaunch,
    ::testing::Values(RelaunchCase{"Journey_4_Completed", 5, "Journey_5_Started", 90, false},
                      RelaunchCase{"Journey_4_Started", 4, "Journey_4_Started", 90, false},
                      RelaunchCase{"", 1, "Journey_1_Started", 60, false},
                      RelaunchCase{"Journey_1_Completed", 2, "Journey_2_Started", 60, false},
                      RelaunchCase{"Journey_0_Completed", 2, "Journey_2_Started", 60, false},
                      RelaunchCase{"Journey_-3_Started", 1, "Journey_-3_Started", 60, false},
                      RelaunchCase{"Journey_x_Started", 1, "Journey_1_Started", 60, true},
                      RelaunchCase{"something else", 1, "Journey_1_Started", 60, true}));

TEST_F(UserJourneyTest, AFocusChangeBeforeTheSetUpDoesNotCountAnotherJourney) {
  UserJourneyReporter::SetUserJourneyLatestReport("Journey_4_Started");
  auto* reporter = MakeReporter();
  RunFrames(1);
  engine::Application::SetFocus(false);
  engine::Application::SetFocus(true);
  EXPECT_FALSE(reporter->isCorRunning);
  // These seconds come before Setup() and must not count, or the journey would complete after 87 s
  // instead of 90.
  RunFor(3.0f);
  reporter->Setup();
  EXPECT_EQ(UserJourneyReporter::JourneyLevel, 4);
  EXPECT_NEAR(SecondsUntil("Journey_4_Completed", 200.0), 90.0, 0.3);
}

TEST_F(UserJourneyTest, AStalledFrameCountsEverySecondItTook) {
  // Makes the regular journeys long enough for the stalls below to be measured inside one.
  UserJourneyReporter::RegularInterTimerDuration = {1000};
  UserJourneyReporter::SetUserJourneyLatestReport("Journey_3_Started");
  auto* reporter = MakeReporter();
  RunFrames(1);
  reporter->Setup();
  RunFor(2.5f);
  // The half second under way is not counted yet. It does count towards the stall: 2.5 + 5 = 7.5
  // s, which reads 7.
  EXPECT_EQ(reporter->elapsedTime, 2.0f);
  engine::Engine::Tick(5.0f);
  EXPECT_EQ(reporter->elapsedTime, 7.0f);
  // Never past the journey's length.
  engine::Engine::Tick(2000.0f);
  // The surplus is dropped at the journey's end. Carried over, the 1000 s and more left from this
  // tick would have finished journey 4 as well.
  EXPECT_EQ(UserJourneyReporter::JourneyLevel, 4);
}

TEST_F(UserJourneyTest, RewardedVideoOpenedHoldsTheJourneyAndTheGame) {
  auto* manager = MakeManager();
  auto* reporter = MakeReporter();
  RunFrames(1);
  reporter->Setup();
  engine::Engine::RunFor(12.1f, 0.25f);
  // Called directly, so that the video stays open over the following ticks instead of being over
  // within one call.
  manager->RewardedVideoHandler()->OnRewardedVideoOpened();
  EXPECT_EQ(Time::timeScale, 0.0f);
  engine::Engine::RunFor(30.0f, 0.25f);
  EXPECT_EQ(reporter->elapsedTime, 12.0f);
  Time::timeScale = 1.0f;
  // Continue() goes on from the held count, 12 + 3 = 15, rather than starting the journey again.
  // The clock is set going first, by hand.
  reporter->Continue();
  engine::Engine::RunFor(3.1f, 0.25f);
  EXPECT_EQ(reporter->elapsedTime, 15.0f);
}

// Over random runs of focus losses, stalls and plain frames, the journey counts no second the app
// did not have focus for, and loses at most the second under way at each loss.
TEST_F(UserJourneyTest, FocusLossesLoseAtMostTheSecondUnderWay) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // All twelve seeds share one test body, so each round has to clear the engine and the static
    // state itself before it stores its own report.
    engine::Engine::Reset();
    montest::ads::ResetMonetizationStatics();
    UserJourneyReporter::RegularInterTimerDuration = {100000};
    UserJourneyReporter::SetUserJourneyLatestReport("Journey_3_Started");
    // A fixed seed repeats its run, so the seed printed by a failure is enough to replay it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> focused(0.2, 4.0), away(0.1, 8.0), stall(1.0, 4.0);
    std::bernoulli_distribution stalls(0.3);
    auto* reporter = MakeReporter();
    RunFrames(1);
    reporter->Setup();
    double focusedTotal = 0.0;
    int segments = 0;
    for (int i = 0; i < 8; ++i) {
      const double start = Time::realtimeAsDouble();
      engine::Engine::RunFor(static_cast<float>(focused(rng)), 1.0f / 30.0f);
      if (stalls(rng)) engine::Engine::Tick(static_cast<float>(stall(rng)));
      // Read from the clock rather than summed from the drawn lengths, because runs advance in
      // whole frames. It is taken before the focus loss, so time away stays out.
      focusedTotal += Time::realtimeAsDouble() - start;
      ++segments;
      engine::Application::SetFocus(false);
      engine::Engine::RunFor(static_cast<float>(away(rng)), 1.0f / 30.0f);
      engine::Application::SetFocus(true);
    }
    const double counted = reporter->elapsedTime;
    EXPECT_LE(counted, focusedTotal + 1e-3) << "seed " << seed;
    // Each of the 8 losses may cost up to a second: with 20.4 s in focus, the count has to lie
    // between 12.4 and 20.4.
    EXPECT_GE(counted, focusedTotal - segments) << "seed " << seed;
    EXPECT_EQ(UserJourneyReporter::UserJourneyLatestReport(), "Journey_3_Started") << "seed " << seed;
  }
}

}  // namespace
