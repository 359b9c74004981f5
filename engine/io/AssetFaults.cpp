/*
 * Keeps one process-wide list of broken assets with the first problem reported for each; a repeat
 * is neither logged nor raised.
 */
#include "engine/io/AssetFaults.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
std::vector<AssetFault>& Faults() {
  static std::vector<AssetFault> faults;
  return faults;
}
}  // namespace

void AssetFaults::Report(std::string asset, std::string problem) {
  for (const AssetFault& f : Faults())
    if (f.asset == asset) return;
  Debug::LogError("Broken content asset \"" + asset + "\": " + problem);
  // Stored before the event is raised, so a handler reporting the same asset again stops at the
  // check above.
  Faults().push_back({std::move(asset), std::move(problem)});
  const AssetFault kept = Faults().back();  // a handler may report another one
  reported.Raise(kept);
}

const std::vector<AssetFault>& AssetFaults::All() { return Faults(); }

void AssetFaults::Reset_() { Faults().clear(); }

}  // namespace engine
