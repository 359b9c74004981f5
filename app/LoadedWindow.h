#pragma once
// The program loads its window (SDL and the libraries it brings, for drawing, text and sound) only
// when it opens one: a headless run never waits for them to load.
#include <string>

#include "frontend/Window.h"

namespace app {

// As frontend::Window::DisplayAvailable and frontend::RunWindowed, from the window module; a module
// that cannot be loaded is said on standard error (no display then, and exit 1 for a run).
bool DisplayAvailable();
int RunWindowed(const frontend::WindowOptions& options, int frames, const std::string& screenshotPath);

}  // namespace app
