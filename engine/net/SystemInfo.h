#pragma once
// Device and app information, read from the machine the game runs on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Device.h"

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };
const char* BatteryStatusName(BatteryStatus status);

// In the engine's order; the telemetry language codes index by these values.
enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
  Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
  Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
  Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
  ChineseTraditional, Unknown
};

// One network interface as the reachability check sees it.
using NetworkInterfaceInfo = platform::NetworkLink;

class SystemInfo {
 public:
  // A random id made once and kept in the data directory ("device_id").
  static std::string deviceUniqueIdentifier();
  static std::string operatingSystem();
  static std::string deviceModel();
  // Battery charge in [0, 1], or -1 when the machine has no battery.
  static float batteryLevel();
  static BatteryStatus batteryStatus();
  static SystemLanguage systemLanguage();
  // Read from the network interfaces at most once a second (every report asks); the answer in
  // between is the last one read.
  static NetworkReachability internetReachability();
  static constexpr double ReachabilityRefreshSeconds = 1.0;
  // Local offset from UTC at this moment in seconds; empty (with the reason in `error`) when the
  // time zone cannot be read.
  static std::optional<int64_t> utcOffsetSeconds(std::string* error = nullptr);

  // Pure parts, testable on their own.
  static NetworkReachability ReachabilityFrom(const std::vector<NetworkInterfaceInfo>& interfaces);
  static SystemLanguage LanguageFromLocale(const std::string& locale);

  // Test hooks: where the power-supply interface is read from, and fixed answers.
  static inline std::string powerSupplyRoot = "/sys/class/power_supply";
  static inline std::optional<NetworkReachability> reachabilityOverride;
  static inline std::optional<SystemLanguage> languageOverride;
  // Test hooks: the interfaces as the system lists them, and the monotonic clock in seconds.
  static inline std::function<std::vector<NetworkInterfaceInfo>()> interfacesSource_;
  static inline std::function<double()> monotonicSeconds_;

  static void Reset_();
};

}  // namespace engine
