/*
 * Parses a fixed two-app configuration on the first call and returns the same read-only object
 * from then on.
 */
#pragma once
// The apps every harness checks requests against.
#include <string>

#include "server/core/AppsConfig.h"

namespace fuzzsupport {

inline const backend::AppsConfig& Apps() {
  static const backend::AppsConfig apps = [] {
    std::string err;
    // The harnesses sign requests for "game" with "fuzz-secret", so the two must stay equal.
    auto cfg = backend::AppsConfig::Parse(R"({"apps": [
      {"app_id": "game", "secret": "fuzz-secret", "configs": {"levels_data": {"a": 1}},
       "ab_test": {"id": "t", "variants": [{"name": "A"}, {"name": "B", "weight": 2, "configs": {"k": "v"}}]}},
      {"app_id": "other", "secret": "other-secret"}]})",
                                          err);
    return *cfg;
  }();
  return apps;
}

}  // namespace fuzzsupport
