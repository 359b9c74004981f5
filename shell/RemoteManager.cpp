/*
 * Pulls remote values into the level list and then into the listed settings assets, skipping null
 * entries.
 */
#include "shell/RemoteManager.h"

#include "level/ReferenceManager.h"

namespace Quarn::Loft {

void RemoteManager::SetupLevelRemote() {
  if (auto* references = Main::Scripts::Sort::ReferenceManager::Instance()) references->GetLevelRemote();
}

void RemoteManager::SetupRemote() {
  SetupLevelRemote();
  for (RemoteInfoSO<>* so : _remoteInfoSos)
    if (so) so->LoadRemoteValues();
}

}  // namespace Quarn::Loft
