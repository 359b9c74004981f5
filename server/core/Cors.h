#pragma once
// Cross-origin access for the browser build of a game: a page served from an origin an app lists
// in `allowed_origins` may post that app's reports. Only the client's paths take part; the dashboard
// stays same-origin. Pure: the HTTP layer asks and adds the headers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/core/AppsConfig.h"

namespace backend {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The request headers the game's client sets on a report, as a preflight must allow them.
inline constexpr const char* kCorsAllowHeaders = "Content-Type, x-authorization, x-app-id";

// "scheme://host[:port]" in lower case, http or https, nothing after it: the form a browser sends.
bool ValidOrigin(std::string_view origin);

// The answer to an OPTIONS request on a client path. A preflight (an Origin and
// Access-Control-Request-Method: POST) from an origin some app allows gets status 204 and the CORS
// headers; a preflight from any other origin 403 without them. The app is not known yet: a
// browser sends no custom header with a preflight.
struct Preflight {
  bool isPreflight = false;  // false: no Origin or no requested method, an ordinary OPTIONS
  int status = 0;
  HeaderList headers;
};
Preflight AnswerPreflight(const AppsConfig& apps, std::string_view origin, std::string_view requestedMethod);

// Headers for an answer to `app`'s request from `origin`: the CORS pair when that app allows the
// origin, nothing otherwise (and nothing for an unknown app or a request without Origin).
HeaderList CorsHeaders(const AppConfig* app, std::string_view origin);

}  // namespace backend
