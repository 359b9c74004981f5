// The apps file reader on arbitrary text: an error or a usable configuration, never a crash; every
// variant draw lands on a variant with weight.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/AppsConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto cfg = backend::AppsConfig::Parse(std::string_view(reinterpret_cast<const char*>(data), size), err);
  if (!cfg) {
    if (err.empty()) std::abort();
    return 0;
  }
  for (const auto& app : cfg->apps()) {
    if (app.id.empty() || app.secret.empty()) std::abort();
    if (app.ab_test.empty()) continue;
    for (double r : {0.0, 0.25, 0.5, 0.999999}) {
      const backend::AbVariant* v = app.VariantAt(r);
      if (!v || v->weight <= 0) std::abort();
      (void)app.ConfigsFor(v->name);
    }
  }
  return 0;
}
