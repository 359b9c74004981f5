/*
 * Answers questions about the machine the program runs on: a lasting device id, system name and
 * model, battery, language, network links and time zone offset. The answers come from the
 * environment, small files or platform::Device, and file-level globals hold those that are kept
 * between calls. The device id is kept for one file path, the language for one locale text,
 * reachability for a span of time, and the time zone for both a TZ text and a span; the battery is
 * read afresh on each call. Overrides and replaceable sources are consulted before the real ones,
 * and Reset_ puts these back along with the caches.
 */
#include "engine/net/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Device.h"

namespace engine {

namespace {

std::string g_deviceId;
// Holds the full path of the id file, not just its directory. An id is reused only while this
// equals the current path, so a changed data directory gets its own id.
std::string g_deviceIdDir;
// Fixed for the life of the process; read once.
std::string g_os;
std::string g_model;

// The casts to unsigned char matter because isspace is undefined for negative char values. A blank
// text is emptied by the first loop and comes back as "".
std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// Empty optional means the file could not be read; a blank file gives "" instead, and callers tell
// the two apart.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  auto text = Files::ReadText(path);
  if (!text) return std::nullopt;
  return Trim(*text);
}

// Accepts upper-case digits too, although NewHexId writes only lower-case ones.
bool IsHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Not engine::Random: that generator is seeded by the game and tests, and must not be disturbed.
std::string NewHexId() {
  std::random_device rd;
  static const char* digits = "0123456789abcdef";
  std::string id;
  // Each digit takes the low 4 bits of one draw, so 32 digits carry 128 bits, and the length
  // matches what IsHexId demands when the id is read back.
  for (int i = 0; i < 32; ++i) id.push_back(digits[rd() & 15u]);
  return id;
}

}  // namespace

const char* BatteryStatusName(BatteryStatus status) {
  switch (status) {
    case BatteryStatus::Unknown: return "Unknown";
    case BatteryStatus::Charging: return "Charging";
    case BatteryStatus::Discharging: return "Discharging";
    case BatteryStatus::NotCharging: return "NotCharging";
    case BatteryStatus::Full: return "Full";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "Unknown";
}

std::string SystemInfo::deviceUniqueIdentifier() {
  const std::string path = Files::DataPath("device_id");
  if (!g_deviceId.empty() && g_deviceIdDir == path) return g_deviceId;
  auto stored = ReadSmallFile(path);
  if (stored && IsHexId(*stored)) {
    g_deviceId = *stored;
  } else {
    // A missing file is normal on a first run and stays silent; only a file that is there but
    // fails the check, an empty one included, is worth a warning.
    if (stored) Debug::LogWarning("device_id is malformed; a new device id is made");
    g_deviceId = NewHexId();
    Files::WriteTextAtomic(path, g_deviceId);  // logs its own failure; the id still holds for this run
  }
  g_deviceIdDir = path;
  return g_deviceId;
}

std::string SystemInfo::operatingSystem() {
  if (g_os.empty()) g_os = platform::Device::OperatingSystem();
  return g_os;
}

std::string SystemInfo::deviceModel() {
  if (g_model.empty()) g_model = platform::Device::Model();
  return g_model;
}

namespace {
// The first power supply of type Battery, if any.
std::optional<std::filesystem::path> FindBattery() {
  std::error_code ec;
  std::filesystem::directory_iterator it(SystemInfo::powerSupplyRoot, ec), end;
  if (ec) return std::nullopt;
  std::vector<std::filesystem::path> found;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    auto type = ReadSmallFile((it->path() / "type").string());
    if (type && *type == "Battery") found.push_back(it->path());
  }
  if (found.empty()) return std::nullopt;
  // Directory order is unspecified, so sorting makes repeated calls settle on the same battery:
  // with BAT0 and BAT1 present, BAT0 is taken for both level and status.
  std::sort(found.begin(), found.end());
  return found.front();
}
}  // namespace

// Gives a fraction from 0 to 1, or -1 when there is no battery or no usable reading. A capacity
// file holding "87" and a newline is trimmed to "87" and gives 0.87.
float SystemInfo::batteryLevel() {
  auto bat = FindBattery();
  if (!bat) return -1.0f;
  auto cap = ReadSmallFile((*bat / "capacity").string());
  if (!cap || cap->empty()) return -1.0f;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long v = std::strtol(cap->c_str(), &end, 10);
  // The end pointer must have moved and must stand at the terminator: "abc" fails the first test
  // and "85%" the second.
  if (errno != 0 || end == cap->c_str() || *end != '\0' || v < 0 || v > 100) return -1.0f;
  return static_cast<float>(v) / 100.0f;
}

BatteryStatus SystemInfo::batteryStatus() {
  auto bat = FindBattery();
  if (!bat) return BatteryStatus::Unknown;
  auto st = ReadSmallFile((*bat / "status").string());
  if (!st) return BatteryStatus::Unknown;
  if (*st == "Charging") return BatteryStatus::Charging;
  if (*st == "Discharging") return BatteryStatus::Discharging;
  // The file's text has a space and a small c, unlike the name BatteryStatusName gives, so the two
  // spellings are not interchangeable.
  if (*st == "Not charging") return BatteryStatus::NotCharging;
  if (*st == "Full") return BatteryStatus::Full;
  return BatteryStatus::Unknown;
}

SystemLanguage SystemInfo::LanguageFromLocale(const std::string& locale) {
  // "de_DE.UTF-8@euro" -> language "de", region "DE", script from the modifier.
  std::string lang, region;
  std::size_t i = 0;
  while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
    lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i++]))));
  if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
    ++i;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
      region.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i++]))));
  }
  struct Entry {
    const char* code;
    SystemLanguage language;
  };
  static const Entry table[] = {
      {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
      {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
      {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
      {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
      {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
      {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},    {"lt", SystemLanguage::Lithuanian},
      {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
      {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
      {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
      {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
      {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
      {"vi", SystemLanguage::Vietnamese},
  };
  // Chinese is settled before the table because region and script choose the variant. In
  // "zh-Hant-TW" the region is read as "HANT", since letters stop at the second dash, so the
  // case-sensitive search for "Hant" in the whole text decides. Plain "zh" falls through to
  // Chinese.
  if (lang == "zh") {
    if (region == "TW" || region == "HK" || region == "MO" || locale.find("Hant") != std::string::npos)
      return SystemLanguage::ChineseTraditional;
    if (region == "CN" || region == "SG" || locale.find("Hans") != std::string::npos)
      return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  // The whole language part must match, so "fil" is not taken for "fi", and the locale "C" ends as
  // Unknown.
  for (const auto& e : table)
    if (lang == e.code) return e.language;
  return SystemLanguage::Unknown;
}

namespace {
// The locale text last looked up and its language (every report asks).
std::string g_localeText;
SystemLanguage g_localeLanguage = SystemLanguage::Unknown;
bool g_localeRead = false;
}  // namespace

SystemLanguage SystemInfo::systemLanguage() {
  if (languageOverride) return *languageOverride;
  // The first variable that is set and not empty decides, even if its language is Unknown:
  // LC_ALL=C hides LANG=de_DE.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    if (!g_localeRead || g_localeText != v) {
      g_localeText = v;
      g_localeLanguage = LanguageFromLocale(g_localeText);
      g_localeRead = true;
    }
    return g_localeLanguage;
  }
  return SystemLanguage::Unknown;
}

// Judges by the links alone and contacts nothing. A usable local link wins wherever it stands in
// the list: wwan0 followed by eth0, both up with addresses, gives the local network, so a mobile
// link is only remembered until the loop ends.
NetworkReachability SystemInfo::ReachabilityFrom(const std::vector<NetworkInterfaceInfo>& interfaces) {
  bool carrier = false;
  for (const auto& i : interfaces) {
    if (!i.up || i.loopback || !i.hasAddress) continue;
    // Mobile broadband modems show up as wwan*, ppp* or rmnet*; everything else is a local network.
    bool mobile = i.name.rfind("wwan", 0) == 0 || i.name.rfind("ppp", 0) == 0 || i.name.rfind("rmnet", 0) == 0;
    if (!mobile) return NetworkReachability::ReachableViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

namespace {
std::optional<NetworkReachability> g_reachability;
double g_reachabilityReadAt = 0.0;

std::vector<NetworkInterfaceInfo> ReadInterfaces() {
  if (SystemInfo::interfacesSource_) return SystemInfo::interfacesSource_();
  return platform::Device::NetworkLinks();
}

double MonotonicSeconds() {
  if (SystemInfo::monotonicSeconds_) return SystemInfo::monotonicSeconds_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

NetworkReachability SystemInfo::internetReachability() {
  if (reachabilityOverride) return *reachabilityOverride;
  const double now = MonotonicSeconds();
  const double age = now - g_reachabilityReadAt;
  // A negative age means the clock now reads earlier than at the last reading, as when
  // monotonicSeconds_ is swapped; without that test the old answer could stay long past its time.
  if (!g_reachability || age >= ReachabilityRefreshSeconds || age < 0.0) {
    g_reachability = ReachabilityFrom(ReadInterfaces());
    g_reachabilityReadAt = now;
  }
  return *g_reachability;
}

namespace {
// tzset reads the zone's file again (a file-system call) on every call; the zone is read again when
// TZ changes, else at most once a second, which still follows a change of the system's zone.
std::optional<std::string> g_tzText;
bool g_tzRead = false;
double g_tzReadAt = 0.0;

void RefreshTimeZone() {
  const char* tz = std::getenv("TZ");
  // Unchanged means TZ is set to the same text as before, or was unset then and is unset now. An
  // empty g_tzText stands for unset, so g_tzRead is needed to tell that from never having read the
  // zone.
  const bool same = g_tzRead && (tz ? g_tzText && *g_tzText == tz : !g_tzText);
  const double now = MonotonicSeconds();
  const double age = now - g_tzReadAt;
  if (same && age >= 0.0 && age < 1.0) return;
  ::tzset();
  g_tzRead = true;
  g_tzReadAt = now;
  if (tz) g_tzText = tz;
  else g_tzText.reset();
}
}  // namespace

// The offset is in seconds east of UTC and includes daylight saving in force now: two hours ahead
// gives 7200. The refresh must come first, because localtime_r is not required to reread the zone
// itself.
std::optional<int64_t> SystemInfo::utcOffsetSeconds(std::string* error) {
  RefreshTimeZone();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) {
    if (error) *error = std::string("Cannot read the local time zone: ") + std::strerror(errno);
    return std::nullopt;
  }
  return static_cast<int64_t>(local.tm_gmtoff);
}

void SystemInfo::Reset_() {
  g_deviceId.clear();
  g_deviceIdDir.clear();
  powerSupplyRoot = "/sys/class/power_supply";
  reachabilityOverride.reset();
  languageOverride.reset();
  interfacesSource_ = nullptr;
  monotonicSeconds_ = nullptr;
  g_reachability.reset();
  g_reachabilityReadAt = 0.0;
  // Clearing the flag is enough: the next call rereads the zone whatever text and time are still
  // held. The locale flag below works the same way.
  g_tzRead = false;
  g_localeRead = false;
}

}  // namespace engine
