#pragma once
// The apps the backend serves, read from the apps file (JSON; the README documents it): each app's
// id and secret, what its user and init answers carry, and an optional A/B test.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "telemetry/models/Responses.h"

namespace backend {

using ConfigList = std::vector<std::pair<std::string, std::string>>;

struct AbVariant {
  std::string name;
  int weight = 1;
  ConfigList configs;  // override or add to the app's configs for users in this variant
};

struct AppConfig {
  std::string id;
  std::string secret;  // never written to a log
  std::string country_code;
  std::string user_tag = "NO_TAG";
  bool is_debug = false;
  std::set<std::string> debug_devices;  // idfv values that get is_debug true
  std::vector<std::string> allowed_origins;  // pages (scheme://host[:port]) whose browsers may post reports
  OrvoSDK::DataModels::ComplianceContent compliance;  // empty header: no consent prompt
  ConfigList configs;
  std::string ab_test;  // "" when no test runs
  std::vector<AbVariant> variants;

  // The remote configuration of a user in `variant` ("" for none): the app's list with the
  // variant's keys replaced in place and its new keys appended.
  ConfigList ConfigsFor(std::string_view variant) const;
  // The variant a weighted draw `r` in [0, 1) falls in.
  const AbVariant* VariantAt(double r) const;
  const AbVariant* FindVariant(std::string_view name) const;
};

class AppsConfig {
 public:
  // Reads the file; on failure nothing is returned and `error` says why (never a secret).
  static std::optional<AppsConfig> Load(const std::string& path, std::string& error);
  static std::optional<AppsConfig> Parse(std::string_view text, std::string& error);

  const AppConfig* Find(std::string_view id) const;
  const std::vector<AppConfig>& apps() const { return apps_; }
  void Add(AppConfig app) { apps_.push_back(std::move(app)); }

 private:
  std::vector<AppConfig> apps_;
};

}  // namespace backend
