// Stack traces in a page: WebAssembly gives no return addresses to keep, so the trace is the
// browser's own stack, taken as text when it is asked for.
#include "engine/platform/StackWalk.h"

#include <emscripten/emscripten.h>

#include <sstream>
#include <vector>

namespace engine::platform {

int StackWalk::Capture(void**, int, int) { return 0; }
int StackWalk::OfThrow(const void*, void**, int) { return 0; }
std::string StackWalk::Describe(void*) { return ""; }

std::string StackWalk::CaptureText(int skip) {
  const int flags = EM_LOG_C_STACK | EM_LOG_NO_PATHS;
  const int size = emscripten_get_callstack(flags, nullptr, 0);
  if (size <= 0) return "";
  std::vector<char> buf(static_cast<std::size_t>(size));
  emscripten_get_callstack(flags, buf.data(), size);
  std::istringstream in(std::string(buf.data()));
  std::string line, out;
  // The first frames are the stack walk's own (the browser's trace call, this function).
  int toSkip = skip + 1;
  bool seenOurs = false;
  while (std::getline(in, line)) {
    const auto at = line.find("at ");
    if (at == std::string::npos) continue;
    std::string frame = line.substr(at);
    if (!seenOurs) {
      if (frame.find("CaptureText") == std::string::npos) continue;
      seenOurs = true;
      continue;
    }
    if (toSkip > 1) {
      --toSkip;
      continue;
    }
    out += "  " + frame + "\n";
  }
  return out;
}

}  // namespace engine::platform
