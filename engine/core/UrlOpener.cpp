/*
 * Checks a URL's scheme and characters, then hands it to `handler` when one is set, otherwise to
 * the platform's opener.
 */
#include "engine/core/UrlOpener.h"

#include <cctype>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/LinkOpener.h"

namespace engine {

bool UrlOpener::IsWebUrl(const std::string& url) {
  auto starts = [&](const char* scheme) {
    const std::size_t n = std::strlen(scheme);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;  // no control characters
  return true;
}

bool UrlOpener::Open(const std::string& url) {
  if (!IsWebUrl(url)) {
    Debug::LogWarning("Only http and https pages are opened");
    return false;
  }
  // The handler's answer is final: on false the platform's opener is not tried.
  if (handler) return handler(url);
  std::string error;
  if (platform::LinkOpener::Open(url, error)) return true;
  Debug::LogWarning(error);
  return false;
}

}  // namespace engine
