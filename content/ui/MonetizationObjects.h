#pragma once
// The ad placements' objects that live for the whole run: "Monetization" (RWManager with its status
// handler and banner, and the UserJourneyReporter) and the "Toasts" canvas with two message
// holders. Made only when missing.
namespace content::ui {

inline constexpr const char* kMonetizationObjectName = "Monetization";
inline constexpr const char* kToastCanvasName = "Toasts";

void EnsureMonetizationObjects();

}  // namespace content::ui
