// The recording reader on arbitrary text: a refusal with one line, or a recording whose every part
// is in range and in its place (frames numbered from 1, a checkpoint every 60 frames, finite time
// steps and positions), never a crash, an abort or undefined behaviour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "playtest/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  const auto rec = tools::ParseRecording(in, "fuzz", error);
  if (!rec) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const auto& h = rec->header;
  if (h.level < 1 || h.screenWidth < 1 || h.screenHeight < 1) std::abort();
  for (std::size_t i = 0; i < rec->frames.size(); ++i) {
    const auto& f = rec->frames[i];
    if (f.frame != static_cast<int>(i) + 1 || !std::isfinite(f.dt) || f.dt < 0.0f || f.dt > 10.0f) std::abort();
    for (const auto& e : f.input)
      if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) std::abort();
  }
  if (rec->checkpoints.size() != rec->frames.size() / tools::kCheckpointEvery) std::abort();
  for (const auto& [frame, state] : rec->checkpoints) {
    if (frame % tools::kCheckpointEvery != 0 || frame > static_cast<int>(rec->frames.size())) std::abort();
    (void)state;
  }
  return 0;
}
