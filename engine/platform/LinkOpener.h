#pragma once
// Opens a web page outside the game: the system's URL handler on the desktop (started directly, no
// shell), a new browser tab in a page. The engine's UrlOpener checks the URL first (http and https
// only, no control characters); this only hands it over.
#include <string>

namespace engine::platform {

class LinkOpener {
 public:
  // False, with `error` set, when the page could not be handed over.
  static bool Open(const std::string& url, std::string& error);
};

}  // namespace engine::platform
