/*
 * Turns custom data into JSON text, signs strings, tells the time, names language and connection,
 * and reads and writes files in the data directory. Custom values of every kind pass through one
 * quoting and escaping step, so the result is a flat object whose values are all strings. The one
 * state that changes is the clock anchor: set, it makes timestamps follow the engine's time
 * instead of the wall clock. A failed signature, save or read is logged and handed back as an
 * empty string, false or no value, so callers must check the result.
 */
#include "telemetry/Utilities.h"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/io/NumberText.h"
#include "engine/platform/Hmac.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoLogger.h"

namespace OrvoSDK {

namespace {

// Empty means wall clock. Otherwise it holds the Unix milliseconds that match engine real time
// zero.
std::optional<int64_t> g_anchor;

int64_t WallMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t RealtimeMillis() { return static_cast<int64_t>(std::floor(engine::Time::realtimeAsDouble() * 1000.0)); }

// Custom-data values are quoted into JSON text; quotes, backslashes and control characters are
// escaped so that a value such as a parser's error message cannot break the text.
void AppendEscaped(std::string& out, const std::string& s) {
  for (char ch : s) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
    // control characters below; as unsigned it is 195 and gets copied unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
}

// NaN and the infinities have no JSON number form; as words they are still valid here because
// AppendPair puts the value in quotes.
template <class N>
std::string Number(N v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  return engine::ShortestText(v);
}

// Leaves a trailing comma after each pair, which BuildCustomJson relies on when it closes the
// object.
void AppendPair(std::string& out, const std::string& key, const std::string& value) {
  out.push_back('"');
  AppendEscaped(out, key);
  out += "\": \"";
  AppendEscaped(out, value);
  out += "\",";
}

}  // namespace

// The order is fields, doubles, floats, then longs, whatever order they were added in across the
// lists. A key present in two lists is written twice.
std::string Utilities::BuildCustomJson(const DataModels::CustomData& c) {
  std::string out = "{";
  for (const auto& [key, value] : c.fields) {
    std::string text;
    // The last branch takes whatever is left as a string, so a new alternative in FieldValue needs
    // its own test here or std::get throws.
    if (auto* i = std::get_if<int32_t>(&value)) text = std::to_string(*i);
    else if (auto* b = std::get_if<bool>(&value)) text = *b ? "True" : "False";
    else if (auto* ch = std::get_if<char>(&value)) text = std::string(1, *ch);
    else text = std::get<std::string>(value);
    AppendPair(out, key, text);
  }
  for (const auto& [key, value] : c.fieldsDouble) AppendPair(out, key, Number(value));
  for (const auto& [key, value] : c.fieldsFloat) AppendPair(out, key, Number(value));
  for (const auto& [key, value] : c.fieldsLong) AppendPair(out, key, std::to_string(value));
  if (out.size() == 1) {
    out = "{}";
  } else {
    // Overwrites the last comma: {"a": "1", becomes {"a": "1"}.
    out.back() = '}';
  }
  OrvoLogger::Log("-----> " + out);
  return out;
}

std::string Utilities::SignString(const std::string& data, const std::string& secretKey) {
  const auto digest = engine::platform::Hmac::Sha256(secretKey, data);
  if (!digest) {
    engine::Debug::LogError("(Orvo) The request could not be signed");
    return "";
  }
  static const char* hex = "0123456789abcdef";
  std::string out(digest->size() * 2, '\0');
  for (std::size_t i = 0; i < digest->size(); ++i) {
    // High half first: byte 0xA7 gives "a7".
    out[2 * i] = hex[(*digest)[i] >> 4];
    out[2 * i + 1] = hex[(*digest)[i] & 15];
  }
  return out;
}

int64_t Utilities::Timestamp() {
  // With an anchor of 1000 and 2.5 s of engine time this gives 3500.
  if (g_anchor) return *g_anchor + RealtimeMillis();
  return WallMillis();
}

namespace {
// Taken while the program loads, before main.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
}  // namespace

double Utilities::RealTimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

void Utilities::Reset_() { g_anchor.reset(); }
void Utilities::SetClockAnchor_(int64_t unixMillisAtRealtimeZero) { g_anchor = unixMillisAtRealtimeZero; }

std::string Utilities::GetISOCODE(engine::SystemLanguage language) { return GetISOCODE(static_cast<int>(language)); }

std::string Utilities::GetISOCODE(int language) {
  // The position is the language's enum value, so 10 gives EN; inserting or removing an entry
  // shifts all those after it.
  static const char* codes[] = {"AF", "AR", "EU", "BY", "BG", "CA", "ZH", "CS", "DA", "NL", "EN", "ET", "FO", "FI", "FR",
                                "DE", "EL", "IW", "HU", "IS", "IN", "IT", "JA", "KO", "LV", "LT", "NO", "PL", "PT", "RO",
                                "RU", "SH", "SK", "SL", "ES", "SV", "TH", "TR", "UK", "VI", "ZH", "ZH", "EN"};
  if (language < 0 || language >= static_cast<int>(std::size(codes))) {
    engine::Debug::LogError("GetISOCODE: language value " + std::to_string(language) + " is out of range");
    return "EN";
  }
  return codes[language];
}

std::string Utilities::ConnectionType() {
  switch (engine::SystemInfo::internetReachability()) {
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "cellular";
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "wifi";
    case engine::NetworkReachability::NotReachable: break;
  }
  return "notReachable";
}

bool Utilities::IsConnected() {
  return engine::SystemInfo::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string Utilities::FormatUtcOffset(int64_t seconds) {
  bool negative = seconds < 0;
  // Adding 1 before negating keeps the smallest int64_t from overflowing. For -19800, 19799 + 1
  // gives 19800, printed as -05:30:00.
  uint64_t s = negative ? static_cast<uint64_t>(-(seconds + 1)) + 1 : static_cast<uint64_t>(seconds);
  std::string out = negative ? "-" : "";
  const auto two = [&out](uint64_t v) {
    if (v < 10) out.push_back('0');
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  // Hours are not wrapped at 24, and 100 or more take extra digits.
  two(s / 3600);
  out.push_back(':');
  two((s / 60) % 60);
  out.push_back(':');
  two(s % 60);
  return out;
}

double Utilities::RoundHalfEven(double value, int digits) {
  double scale = std::pow(10.0, digits);
  // nearbyint follows the current rounding mode, ties to even by default: 0.125 to 2 digits is
  // 12.5, then 12, so 0.12.
  return std::nearbyint(value * scale) / scale;
}

bool Utilities::TrySaveToFile(const std::string& filename, const std::string& text) {
  if (!engine::Files::WriteTextAtomic(engine::Files::DataPath(filename), text)) {
    OrvoLogger::Log("(Orvo) Cannot save " + filename);
    return false;
  }
  return true;
}

void Utilities::SaveToFile(const std::string& filename, const std::string& text) { TrySaveToFile(filename, text); }

std::optional<std::string> Utilities::ReadFromFile(const std::string& filename) {
  auto text = engine::Files::ReadText(engine::Files::DataPath(filename));
  if (!text) OrvoLogger::Log("(Orvo) Cannot read " + filename);
  return text;
}

bool Utilities::IsFileExists(const std::string& filename) {
  return engine::Files::Exists(engine::Files::DataPath(filename));
}

void Utilities::DeleteFile(const std::string& filename) { engine::Files::Delete(engine::Files::DataPath(filename)); }

// Empty text counts as blank. The cast matters because isspace is undefined for negative char
// values.
bool Utilities::IsBlank(const std::string& text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// Reached from TryJsonConvertByFileName for text that is malformed or does not fit the wanted
// type; blank files and a JSON null return earlier.
void Utilities::ReportConvertError(const std::string& fileName, const std::string& message) {
  engine::Debug::LogWarning("(Orvo) " + fileName + " does not parse: " + message);
  DataModels::CustomData data;
  data.AddObject("error", message);
  Orvo::SendCustomEvent("json_convert_error", &data);
}

}  // namespace OrvoSDK
