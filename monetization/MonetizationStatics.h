#pragma once

namespace QuarnLoft::Monetization {

// Puts the ad placements' statics back as a new process has them: the journey tables and number,
// and the scene singletons' cached look-ups.
void ResetMonetizationStatics();
// Makes engine::Engine::Reset run ResetMonetizationStatics (installed once, on first use).
void EnsureMonetizationResetHook();

}  // namespace QuarnLoft::Monetization
