#pragma once
// The user-journey timer that spaces interstitials: journey 1 ends at the rating-prompt slot,
// journey 2 with the first interstitial, every later journey with a regular one. It counts whole
// seconds of real time while the app has focus and remembers the journey across launches.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/routine/Routine.h"

class UserJourneyReporter : public Singleton<UserJourneyReporter> {
 public:
  static constexpr const char* UserJourneyLatestReportKey = "User_Journey-Latest_Report";

  static inline std::int32_t JourneyLevel = 1;
  static inline std::int32_t RateUsTimerDuration = 60;
  static inline std::int32_t FirstInterTimerDuration = 60;
  static inline std::vector<std::int32_t> RegularInterTimerDuration{90, 90, 90};
  static inline std::int32_t RateUsDelay = 0;
  static inline std::int32_t FirstInterDelay = 60;
  static inline std::vector<std::int32_t> RegularInterDelay{60, 60, 60};

  float elapsedTime = 0.0f;
  bool isCorRunning = false;

  // "Journey_<n>_Started" or "Journey_<n>_Completed"; "" before the first journey.
  static std::string UserJourneyLatestReport();
  static void SetUserJourneyLatestReport(const std::string& value);

  // Once, from the splash start-up: resumes the stored journey (a started one from 0, the one after
  // a completed one) or starts journey 1.
  void Setup();
  bool HasSetup() const { return _hasSetup; }
  // Starts journey JourneyLevel afresh.
  void LogUserJourneyStartEvent(bool sendLog);
  void LogUserJourneyCompleteEvent();
  // Starts the timer of the current journey, keeping elapsedTime.
  void SelectNextJourneyType();
  // After a granted rewarded video: at least the journey's delay remains before its end.
  void ResetTimer();
  void Pause();
  void Continue();
  void OnApplicationFocus(bool hasFocus) override;
  void Awake() override;
  // Set up by the splash start-up's hook, once.
  void OnEnable() override;
  void OnDisable() override;

  // Seconds of journey n (1, 2, then the regular table, its last entry for every later one).
  static std::int32_t JourneyDuration(std::int32_t journey);
  // Seconds that must remain in journey n after a rewarded video.
  static std::int32_t JourneyDelay(std::int32_t journey);

  static void ResetStatics_();

 private:
  enum class Completion { RateUs, Interstitial };
  engine::Routine Timer(float prediction, Completion onTimerCompleted);
  void StopTimer();

  bool _hasSetup = false;
  engine::Subscriptions _subscriptions;
};
