/*
 * Forwards a request for medium vibration to the shelf's link functions.
 */
#include "board/BoardHaptics.h"

#include "board/ShelfLinks.h"

namespace Main::Scripts::Input {

void BoardHaptics::MediumImpact() { Sort::Shelf::ShelfLinks::MediumImpactHaptic(); }

}  // namespace Main::Scripts::Input
