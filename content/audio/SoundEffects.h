#pragma once
// The game's effects, synthesised by our own recipes the first time they are needed (no sound
// files): short, soft and in one key, so that a busy board does not turn into noise.
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace content {

// The recipe of a named effect (empty for an unknown name).
std::vector<engine::synth::Voice> SoundRecipe(const std::string& name);

// Registers every effect GameSounds plays that is not registered yet, as a recipe: it is rendered
// only once something can hear it (a run without a sound output, headless, renders none).
void RegisterSoundEffects();

}  // namespace content
