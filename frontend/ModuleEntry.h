#pragma once
// What a program that loads the window as a module (on the desktop: "shelfsort-window.so" beside the
// executable) looks up in it: frontend::Window::DisplayAvailable and frontend::RunWindowed.
#include <string>

namespace frontend {
struct WindowOptions;

inline constexpr const char* kWindowModule = "shelfsort-window.so";
inline constexpr const char* kDisplayAvailableEntry = "shelfsort_window_display_available";
inline constexpr const char* kRunEntry = "shelfsort_window_run";
using DisplayAvailableFn = bool (*)();
using RunFn = int (*)(const WindowOptions* options, int frames, const std::string* screenshotPath);
}  // namespace frontend

extern "C" bool shelfsort_window_display_available();
extern "C" int shelfsort_window_run(const frontend::WindowOptions* options, int frames, const std::string* screenshotPath);
