// What a page can tell of the device: the browser's own description and whether it is online.
#include "engine/platform/Device.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace engine::platform {

namespace {
EM_JS(char*, UserAgent, (), {
  var text = (typeof navigator !== 'undefined' && navigator.userAgent) ? navigator.userAgent : 'a web browser';
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(int, Online, (), { return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; });
}  // namespace

std::string Device::OperatingSystem() {
  char* text = UserAgent();
  std::string out = text ? text : "a web browser";
  std::free(text);
  return out;
}

std::string Device::Model() { return "Browser"; }

std::vector<NetworkLink> Device::NetworkLinks() {
  const bool online = Online() != 0;
  return {NetworkLink{"browser", online, false, online}};
}

}  // namespace engine::platform
