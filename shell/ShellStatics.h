#pragma once

namespace Quarn::Loft {

// Puts the shell's statics back as a new process has them: the haptic lock, the level flag and
// events, the game-scene callback and the scene singletons' cached look-ups.
void ResetShellStatics();
// Makes engine::Engine::Reset run ResetShellStatics (installed once, on the shell's first use).
void EnsureShellResetHook();

}  // namespace Quarn::Loft
