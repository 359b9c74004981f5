#pragma once
// Everything a request must pass before anything of it is stored: a known path, a known app, the
// body's signature under that app's secret, and a body whose members have the names and kinds of
// the path's record. Pure: no I/O, so it can be fuzzed and tested directly.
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

// Parses `body` and checks it against the record's members. Unknown members are allowed (newer
// clients may send more); every known member must be present with its kind.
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
