// The window's entry points by plain names, for a program that loads the window as a module
// (engine/platform/Module.h) instead of linking it in.
#include "frontend/ModuleEntry.h"

#include "frontend/Window.h"

extern "C" bool shelfsort_window_display_available() { return frontend::Window::DisplayAvailable(); }

extern "C" int shelfsort_window_run(const frontend::WindowOptions* options, int frames, const std::string* screenshotPath) {
  return frontend::RunWindowed(*options, frames, *screenshotPath);
}
