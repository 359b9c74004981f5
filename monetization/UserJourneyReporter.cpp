/*
 * Runs a chain of timed journeys and keeps the current one in the player prefs. The splash hook
 * calls Setup once, which reads the stored report and starts Timer; Timer counts up elapsedTime,
 * stores the journey as completed, raises JourneyLevel and handles the rating slot or
 * interstitial, and the next start event begins the cycle again. Pausing and focus changes stop
 * the coroutine but leave elapsedTime alone, so the count resumes where it stood. A restart must
 * go through StopTimer first, because Timer refuses to run while isCorRunning is set.
 */
#include "monetization/UserJourneyReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "monetization/RWConfig.h"
#include "monetization/MonetizationStatics.h"
#include "monetization/RWManager.h"
#include "shell/SplashHooks.h"

namespace {
// Journey 3 uses the first entry and later ones move along until the last entry repeats: with
// three entries, journey 4 reads index 1, and journey 9, at index 6, is cut back to 2.
std::int32_t FromTable(const std::vector<std::int32_t>& table, std::int32_t journey, std::int32_t fallback) {
  if (table.empty()) return fallback;
  const std::size_t index = static_cast<std::size_t>(std::max(journey - 3, 0));
  return table[std::min(index, table.size() - 1)];
}

// The journey number of a stored report ("Journey_4_Completed" -> 4); nothing for any other shape.
std::optional<std::int32_t> JourneyOf(const std::string& report) {
  const auto first = report.find('_');
  if (first == std::string::npos) return std::nullopt;
  const auto second = report.find('_', first + 1);
  if (second == std::string::npos || second == first + 1) return std::nullopt;
  const std::string digits = report.substr(first + 1, second - first - 1);
  // strtol would also take leading spaces and a plus sign, so other characters are refused first;
  // "1-2" passes here but fails below, where strtol stops at the minus.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
    return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  // An overflowing number comes back as the largest or smallest long and fails the range check,
  // which also makes the 32-bit cast exact.
  if (end == digits.c_str() || *end != '\0' || value > 1000000 || value < -1000000) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
}  // namespace

std::string UserJourneyReporter::UserJourneyLatestReport() {
  return engine::PlayerPrefs::GetString(UserJourneyLatestReportKey, "");
}

void UserJourneyReporter::SetUserJourneyLatestReport(const std::string& value) {
  engine::PlayerPrefs::SetString(UserJourneyLatestReportKey, value);
}

std::int32_t UserJourneyReporter::JourneyDuration(std::int32_t journey) {
  if (journey <= 1) return RateUsTimerDuration;
  if (journey == 2) return FirstInterTimerDuration;
  return FromTable(RegularInterTimerDuration, journey, FirstInterTimerDuration);
}

std::int32_t UserJourneyReporter::JourneyDelay(std::int32_t journey) {
  if (journey <= 1) return RateUsDelay;
  if (journey == 2) return FirstInterDelay;
  return FromTable(RegularInterDelay, journey, FirstInterDelay);
}

void UserJourneyReporter::Awake() { QuarnLoft::Monetization::EnsureMonetizationResetHook(); }

void UserJourneyReporter::OnEnable() {
  // The check keeps a journey under way from being reset if the hook fires again or the component
  // is re-enabled.
  _subscriptions.Add(SplashHooks::BeforeFirstLevel, [this] {
    if (!_hasSetup) Setup();
  });
}

void UserJourneyReporter::OnDisable() { _subscriptions.Clear(); }

void UserJourneyReporter::Setup() {
  _hasSetup = true;
  const std::string report = UserJourneyLatestReport();
  if (report.empty()) {
    LogUserJourneyStartEvent(false);
    return;
  }
  const auto journey = JourneyOf(report);
  const bool started = report.find("_Started") != std::string::npos;
  if (!journey || (!started && report.find("_Completed") == std::string::npos)) {
    engine::Debug::LogWarning("UserJourneyReporter: the stored report \"" + report +
                              "\" is not a journey report; journey 1 starts");
    JourneyLevel = 1;
    LogUserJourneyStartEvent(false);
    return;
  }
  JourneyLevel = *journey <= 0 ? 1 : *journey;
  if (started) {
    // A timer started before the set-up (a focus change in the splash) would count the wrong journey.
    StopTimer();
    elapsedTime = 0.0f;
    // The stored report already says Started, so only the timer is begun.
    SelectNextJourneyType();
    return;
  }
  // A stored "Journey_4_Completed" leads to journey 5.
  JourneyLevel += 1;
  LogUserJourneyStartEvent(false);
}

void UserJourneyReporter::StopTimer() {
  StopAllCoroutines();
  // A stopped coroutine never reaches its own reset of the flag, and the next Timer would end at
  // once if it stayed set.
  isCorRunning = false;
}

void UserJourneyReporter::LogUserJourneyStartEvent(bool) {
  StopTimer();
  SetUserJourneyLatestReport("Journey_" + std::to_string(JourneyLevel) + "_Started");
  elapsedTime = 0.0f;
  SelectNextJourneyType();
}

void UserJourneyReporter::LogUserJourneyCompleteEvent() {
  // Stored as completed, so an app closed before the next start event begins the following journey
  // at its next launch.
  SetUserJourneyLatestReport("Journey_" + std::to_string(JourneyLevel) + "_Completed");
  JourneyLevel += 1;
}

void UserJourneyReporter::SelectNextJourneyType() {
  const auto duration = static_cast<float>(JourneyDuration(JourneyLevel));
  StartCoroutine(Timer(duration, JourneyLevel <= 1 ? Completion::RateUs : Completion::Interstitial));
}

void UserJourneyReporter::ResetTimer() {
  // A regular journey of 90 seconds with a delay of 60 gives a cap of 30: 75 elapsed seconds fall
  // to 30, while 20 stay as they are. A delay longer than the journey gives a negative cap, hence
  // the floor of 0.
  const float cap = static_cast<float>(JourneyDuration(JourneyLevel) - JourneyDelay(JourneyLevel));
  if (elapsedTime > cap) elapsedTime = std::max(cap, 0.0f);
  StopTimer();
  SelectNextJourneyType();
}

void UserJourneyReporter::Pause() { StopTimer(); }

void UserJourneyReporter::Continue() {
  StopTimer();
  SelectNextJourneyType();
}

void UserJourneyReporter::OnApplicationFocus(bool hasFocus) {
  StopTimer();
  // Before the set-up there is no journey to go on with.
  if (hasFocus && _hasSetup) SelectNextJourneyType();
}

engine::Routine UserJourneyReporter::Timer(float prediction, Completion onTimerCompleted) {
  if (isCorRunning) co_return;
  isCorRunning = true;
  // Whole seconds are counted against the real-time clock, so a long frame counts for all the
  // seconds it took, and a stop loses only the second under way.
  double counted = engine::Time::realtimeAsDouble();
  while (elapsedTime < prediction) {
    const double next = counted + 1.0;
    co_await engine::WaitUntil([next] { return engine::Time::realtimeAsDouble() >= next; });
    if (!isCorRunning) co_return;
    // After a gap of 3.4 seconds, 3 are counted and the 0.4 carries over to the next round. The
    // minimum of 1 covers a difference that rounding leaves just under 1.
    const double whole = std::max(1.0, std::floor(engine::Time::realtimeAsDouble() - counted));
    counted += whole;
    elapsedTime = std::min(prediction, elapsedTime + static_cast<float>(whole));
  }
  isCorRunning = false;
  LogUserJourneyCompleteEvent();
  elapsedTime = 0.0f;
  co_await engine::NextFrame();
  if (onTimerCompleted == Completion::RateUs) {
    // No rating prompt exists: the slot only moves the count on.
    LogUserJourneyStartEvent(false);
    co_await engine::NextFrame();
    co_return;
  }
  namespace ads = QuarnLoft::Monetization;
  auto* manager = ads::RWManager::Instance();
  const bool placed = manager && manager->InterHandler();
  if (placed) manager->InterHandler()->ShowInterstitial();
  co_await engine::NextFrame();
  // With ads on and debug ads off, the interstitial's closing has already started the next journey
  // (and stopped this routine). Without a placement nothing has, and the journeys must go on.
  if (!placed || !ads::RWConfig::IsAdsEnable() || ads::RWConfig::IsDebugAdsEnable()) LogUserJourneyStartEvent(false);
}

void UserJourneyReporter::ResetStatics_() {
  Singleton<UserJourneyReporter>::ResetStatics_();
  // These repeat the defaults in the header, so change both together.
  JourneyLevel = 1;
  RateUsTimerDuration = 60;
  FirstInterTimerDuration = 60;
  RegularInterTimerDuration = {90, 90, 90};
  RateUsDelay = 0;
  FirstInterDelay = 60;
  RegularInterDelay = {60, 60, 60};
}
