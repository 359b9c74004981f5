#pragma once
// Applies the remote configuration once the telemetry client has started: the level list first,
// then every remote-tunable settings asset in list order.
#include <vector>

#include "common/Singleton.h"
#include "shell/RemoteInfoSO.h"

namespace Quarn::Loft {

class RemoteManager : public Singleton<RemoteManager> {
 public:
  // Authored; the assets are owned elsewhere (settings assets live for the process).
  std::vector<RemoteInfoSO<>*> _remoteInfoSos;

  void SetupRemote();
  // The level list's remote replacement alone, through the scene's ReferenceManager when there is one.
  static void SetupLevelRemote();
};

}  // namespace Quarn::Loft
