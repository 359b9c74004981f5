/*
 * Resets the static state of the journey reporter and of two singletons, and ties that to the
 * engine's own reset.
 */
#include "monetization/MonetizationStatics.h"

#include "engine/core/Engine.h"
#include "monetization/MessageSender.h"
#include "monetization/RWManager.h"
#include "monetization/UserJourneyReporter.h"

namespace QuarnLoft::Monetization {

void ResetMonetizationStatics() {
  UserJourneyReporter::ResetStatics_();
  RWManager::ResetStatics_();
  MessageSender::ResetStatics_();
}

void EnsureMonetizationResetHook() {
  static bool installed = false;
  if (installed) return;
  // Stays set for the life of the process, so repeated calls add no second hook.
  installed = true;
  engine::Engine::AddResetHook([] { ResetMonetizationStatics(); });
}

}  // namespace QuarnLoft::Monetization
