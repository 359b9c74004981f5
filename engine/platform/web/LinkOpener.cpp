// Opens a link in a new browser tab; the game's page stays as it is.
#include "engine/platform/LinkOpener.h"

#include <emscripten/emscripten.h>

namespace engine::platform {

namespace {
// 1 when the browser opened the tab, 0 when it refused (a pop-up blocker).
EM_JS(int, OpenTab, (const char* url), {
  var tab = window.open(UTF8ToString(url), '_blank');
  if (!tab) return 0;
  try { tab.opener = null; } catch (e) {}
  return 1;
});
}  // namespace

bool LinkOpener::Open(const std::string& url, std::string& error) {
  if (OpenTab(url.c_str())) return true;
  error = "the browser did not open a new tab (pop-ups blocked?)";
  return false;
}

}  // namespace engine::platform
