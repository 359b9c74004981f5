/*
 * Forwards each call to an entry point looked up by name in the window module, with a fallback
 * result when the lookup fails.
 */
#include "app/LoadedWindow.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/Module.h"
#include "frontend/ModuleEntry.h"

namespace app {

namespace {
// Fn must match the symbol's real signature, since the lookup yields an untyped address.
template <class Fn>
Fn Entry(const char* symbol) {
  std::string error;
  void* at = engine::platform::Module::Symbol(frontend::kWindowModule, symbol, error);
  Fn fn = nullptr;
  // Copied bytewise because standard C++ does not guarantee a cast from object to function
  // pointer.
  if (at) std::memcpy(&fn, &at, sizeof fn);
  else std::fprintf(stderr, "shelfsort: the window cannot be loaded: %s\n", error.c_str());
  return fn;
}
}  // namespace

bool DisplayAvailable() {
  const auto fn = Entry<frontend::DisplayAvailableFn>(frontend::kDisplayAvailableEntry);
  return fn && fn();
}

int RunWindowed(const frontend::WindowOptions& options, int frames, const std::string& screenshotPath) {
  const auto fn = Entry<frontend::RunFn>(frontend::kRunEntry);
  return fn ? fn(&options, frames, &screenshotPath) : 1;
}

}  // namespace app
