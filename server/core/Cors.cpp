/*
 * Decides which cross-origin requests are answered with CORS headers. ValidOrigin checks the form
 * of an origin when the apps file is read; the two answering functions then only compare the
 * request's origin with the stored lists, a preflight against all apps and a later request against
 * its own app.
 */
#include "server/core/Cors.h"

#include <algorithm>

namespace backend {

bool ValidOrigin(std::string_view origin) {
  std::string_view rest;
  if (origin.substr(0, 7) == "http://") rest = origin.substr(7);
  else if (origin.substr(0, 8) == "https://") rest = origin.substr(8);
  else return false;
  // The 6 leaves room for a colon and the five port digits allowed below.
  if (rest.empty() || rest.size() > 253 + 6) return false;
  // Without a colon the whole rest is the host. With several, the earlier ones stay in the host,
  // where the character check refuses them.
  std::size_t colon = rest.rfind(':');
  std::string_view host = rest.substr(0, colon), port = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  if (colon != std::string_view::npos) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
  }
  return true;
}

namespace {

// An exact match: a different scheme or port is a different origin, and there are no wildcards.
bool Allows(const AppConfig& app, std::string_view origin) {
  return std::find(app.allowed_origins.begin(), app.allowed_origins.end(), origin) != app.allowed_origins.end();
}

}  // namespace

Preflight AnswerPreflight(const AppsConfig& apps, std::string_view origin, std::string_view requestedMethod) {
  Preflight p;
  if (origin.empty() || requestedMethod.empty()) return p;
  p.isPreflight = true;
  bool allowed = requestedMethod == "POST" &&
                 std::any_of(apps.apps().begin(), apps.apps().end(), [&](const AppConfig& a) { return Allows(a, origin); });
  if (!allowed) {
    p.status = 403;
    return p;
  }
  p.status = 204;
  // The origin is echoed rather than "*", so Vary tells caches not to reuse the answer for another
  // origin. Browsers may keep the preflight result for 600 seconds.
  p.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
               {"Access-Control-Allow-Methods", "POST"},
               {"Access-Control-Allow-Headers", kCorsAllowHeaders},
               {"Access-Control-Max-Age", "600"},
               {"Vary", "Origin"}};
  return p;
}

HeaderList CorsHeaders(const AppConfig* app, std::string_view origin) {
  // The null test must come first, as Allows takes a reference to the app.
  if (!app || origin.empty() || !Allows(*app, origin)) return {};
  return {{"Access-Control-Allow-Origin", std::string(origin)}, {"Vary", "Origin"}};
}

}  // namespace backend
