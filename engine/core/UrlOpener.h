#pragma once
// Opens a web page with the platform's opener (engine/platform/LinkOpener.h); only http and https
// URLs are opened.
#include <functional>
#include <string>

namespace engine {

class UrlOpener {
 public:
  // False when the URL is refused or the handler could not be started.
  static bool Open(const std::string& url);
  static bool IsWebUrl(const std::string& url);
  // Tests (and headless runs) replace the handler; null means the system's.
  static inline std::function<bool(const std::string&)> handler;
};

}  // namespace engine
