#pragma once
// Everything a request must pass before anything of it is stored: a known path, a known app, the
// body's signature under that app's secret, and a body whose members have the names and kinds of
// the path's record. Pure: no I/O, so it can be fuzzed and tested directly.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/core/AppsConfig.h"
#include "server/core/Records.h"

namespace backend {

struct BodyCheck {
  bool ok = false;
  std::string member;  // the member at fault, "" when the body as a whole is
  std::string error;   // short and safe to send back
  nlohmann::json json;
};

// The record texts that end up in a key or an index of either store (the device key is `idfv`, or
// `user_id` when that is empty), wherever in a record they stand.
std::span<const char* const> KeyedTexts();
// Their bound in bytes of UTF-8. PostgreSQL refuses an index entry over 2704 bytes; the widest key
// (an error's players: type, level, version and device key, a 32-byte message key, a day, the app
// id) holds 4 x 256 + 45 bytes with every text at the bound, about 1.1 kB beside the app's id. A
// real client sends far less: a device id of 32 or 36 characters, a level's number or short name,
// a version, a type's name.
inline constexpr std::size_t kMaxKeyTextBytes = 256;

// Parses `body` and checks it against the record's members. Unknown members are allowed (newer
// clients may send more); every known member must be present with its kind, and no keyed text may
// be longer than kMaxKeyTextBytes.
BodyCheck CheckBody(const Endpoint& endpoint, std::string_view body);

struct Verdict {
  int status = 0;       // 200 when accepted; 401, 400 or 404 otherwise
  std::string error;    // for the JSON error answer
  std::string member;
  const AppConfig* app = nullptr;
  const Endpoint* endpoint = nullptr;
  nlohmann::json json;  // the parsed body when accepted
};

Verdict CheckRequest(const AppsConfig& apps, std::string_view path, std::string_view appId,
                     std::string_view authorization, std::string_view body);

// The JSON error body: {"error": "...", "member": "..."} (member only when there is one).
std::string ErrorBody(std::string_view error, std::string_view member = {});

}  // namespace backend
