/*
 * Turns the JSON apps file into checked AppConfig values and answers lookups on them. Load reads
 * the file and hands its text to Parse, which has ReadApp build one app at a time; the small
 * readers throw Bad at the first wrong value, and Parse turns that into the error text, so a file
 * is taken whole or not at all. Lookups scan the lists in file order and answer pointers into
 * them, which hold only while those lists stay unchanged.
 */
#include "server/core/AppsConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/core/Cors.h"

namespace backend {

namespace {

// Ordered: configuration keys keep the order of the file.
using json = nlohmann::ordered_json;

// Carries the message from any depth of the readers up to the catch in Parse; it does not leave
// this file.
struct Bad {
  std::string what;
};

// A missing key and a null both give the fallback, but an empty text is kept as written:
// "user_tag": "" replaces NO_TAG.
std::string Text(const json& j, const char* key, const std::string& where, std::string fallback = {}) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw Bad{where + "." + key + " must be text"};
  return it->get<std::string>();
}

bool Flag(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw Bad{where + "." + key + " must be true or false"};
  return it->get<bool>();
}

// A configuration value is text on the wire; in the file any JSON value may stand for its text,
// so a level list can be written as JSON rather than as an escaped string.
std::string ValueText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Takes both {"k": 1} and [{"key": "k", "value": 1}], each giving the pair k, "1". A null gives an
// empty list. The list form does not refuse a repeated key; both entries are kept.
ConfigList Configs(const json& j, const std::string& where) {
  ConfigList out;
  if (j.is_null()) return out;
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace_back(it.key(), ValueText(it.value()));
    return out;
  }
  if (!j.is_array()) throw Bad{where + " must be an object or a list of {key, value}"};
  for (const auto& e : j) {
    if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("value"))
      throw Bad{where + " entries must be {\"key\": text, \"value\": ...}"};
    out.emplace_back(e["key"].get<std::string>(), ValueText(e["value"]));
  }
  return out;
}

// A missing key becomes a null value, which Configs reads as an empty list.
json Ordered(const json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? json() : *it;
}

AppConfig ReadApp(const json& a, std::size_t index) {
  // Errors name the app by its position until its id is known, and by the id from then on.
  std::string where = "apps[" + std::to_string(index) + "]";
  if (!a.is_object()) throw Bad{where + " must be an object"};
  AppConfig app;
  app.id = Text(a, "app_id", where);
  if (app.id.empty()) throw Bad{where + ".app_id is missing"};
  where = "app " + app.id;
  app.secret = Text(a, "secret", where);
  // The environment variable wins over a secret written in the file. When one is named but unset
  // or empty the app is refused, with no fall back to the file's secret, so a deployment mistake
  // shows at load.
  if (std::string env = Text(a, "secret_env", where); !env.empty()) {
    const char* v = std::getenv(env.c_str());
    if (!v || !*v) throw Bad{where + ": the environment variable " + env + " is not set"};
    app.secret = v;
  }
  if (app.secret.empty()) throw Bad{where + " has no secret (secret or secret_env)"};
  app.country_code = Text(a, "country_code", where);
  app.user_tag = Text(a, "user_tag", where, "NO_TAG");
  app.is_debug = Flag(a, "is_debug", where);
  if (auto it = a.find("debug_devices"); it != a.end() && !it->is_null()) {
    if (!it->is_array()) throw Bad{where + ".debug_devices must be a list of texts"};
    for (const auto& d : *it) {
      if (!d.is_string()) throw Bad{where + ".debug_devices must be a list of texts"};
      app.debug_devices.insert(d.get<std::string>());
    }
  }
  if (auto it = a.find("allowed_origins"); it != a.end() && !it->is_null()) {
    const std::string w = where + ".allowed_origins";
    if (!it->is_array()) throw Bad{w + " must be a list of origins"};
    for (const auto& o : *it) {
      // Origins are later compared character by character with what the browser sends, so an entry
      // in another form, such as one with a trailing slash, would never match; it is refused here.
      if (!o.is_string() || !ValidOrigin(o.get<std::string>()))
        throw Bad{w + " entries must be origins in lower case, such as \"https://games.example\" or "
                      "\"http://127.0.0.1:8080\" (no path, no trailing slash)"};
      app.allowed_origins.push_back(o.get<std::string>());
    }
  }
  if (auto it = a.find("compliance"); it != a.end() && !it->is_null()) {
    if (!it->is_object()) throw Bad{where + ".compliance must be an object"};
    const std::string w = where + ".compliance";
    auto& c = app.compliance;
    c.header = Text(*it, "header", w);
    c.content = Text(*it, "content", w);
    c.tos_text = Text(*it, "tos_text", w);
    c.pp_text = Text(*it, "pp_text", w);
    c.tos_url = Text(*it, "tos_url", w);
    c.pp_url = Text(*it, "pp_url", w);
    c.ok_text = Text(*it, "ok_text", w);
  }
  app.configs = Configs(Ordered(a, "configs"), where + ".configs");
  if (auto it = a.find("ab_test"); it != a.end() && !it->is_null()) {
    const std::string w = where + ".ab_test";
    if (!it->is_object()) throw Bad{w + " must be an object"};
    app.ab_test = Text(*it, "id", w);
    // The id cannot be empty, since an empty ab_test stands for no test.
    if (app.ab_test.empty()) throw Bad{w + ".id is missing"};
    auto vs = it->find("variants");
    if (vs == it->end() || !vs->is_array() || vs->empty()) throw Bad{w + ".variants must be a non-empty list"};
    for (const auto& v : *vs) {
      if (!v.is_object()) throw Bad{w + ".variants entries must be objects"};
      AbVariant var;
      var.name = Text(v, "name", w);
      if (var.name.empty()) throw Bad{w + ": a variant has no name"};
      // A missing weight keeps the default of 1, while a null is refused here, unlike for the
      // other optional keys. A weight of 0 is allowed: VariantAt passes over that variant, but
      // FindVariant still finds it.
      if (auto wt = v.find("weight"); wt != v.end()) {
        if (!wt->is_number_integer() || wt->get<int64_t>() < 0 || wt->get<int64_t>() > 1000000)
          throw Bad{w + ": weight of " + var.name + " must be an integer from 0 to 1000000"};
        var.weight = wt->get<int>();
      }
      var.configs = Configs(Ordered(v, "configs"), w + "." + var.name + ".configs");
      // Checked before the variant is added, so it can only meet an earlier one. Unique names keep
      // FindVariant unambiguous.
      if (app.FindVariant(var.name)) throw Bad{w + ": variant " + var.name + " appears twice"};
      app.variants.push_back(std::move(var));
    }
    // With a total of 0 no draw could pick a variant, and VariantAt would answer null for a test
    // that is configured.
    long long total = 0;
    for (const auto& v : app.variants) total += v.weight;
    if (total <= 0) throw Bad{w + ": the weights add up to 0"};
  }
  return app;
}

}  // namespace

// With the app's a=1, b=2 and the variant's b=3, c=4 the answer is a=1, b=3, c=4. An unknown
// variant name gives the app's own list.
ConfigList AppConfig::ConfigsFor(std::string_view variant) const {
  ConfigList out = configs;
  const AbVariant* v = FindVariant(variant);
  if (!v) return out;
  for (const auto& [k, val] : v->configs) {
    bool replaced = false;
    // The loop goes on after a match, so every entry is replaced when the app's list repeats a
    // key.
    for (auto& e : out)
      if (e.first == k) {
        e.second = val;
        replaced = true;
      }
    if (!replaced) out.emplace_back(k, val);
  }
  return out;
}

// Scales the draw to the sum of the weights and walks the running total. With weights 1, 0, 3 a
// draw of 0.2 gives 0.8, below 1, the first variant; 0.25 gives exactly 1, which belongs to the
// third. Null when there are no variants or their weights add up to 0.
const AbVariant* AppConfig::VariantAt(double r) const {
  long long total = 0;
  for (const auto& v : variants) total += v.weight;
  if (total <= 0) return nullptr;
  double at = r * static_cast<double>(total);
  double acc = 0;
  for (const auto& v : variants) {
    acc += v.weight;
    if (v.weight > 0 && at < acc) return &v;
  }
  // Reached when the scaled draw is not below the total, as for r = 1: the last variant with a
  // weight takes it.
  for (auto it = variants.rbegin(); it != variants.rend(); ++it)
    if (it->weight > 0) return &*it;
  return nullptr;
}

const AbVariant* AppConfig::FindVariant(std::string_view name) const {
  for (const auto& v : variants)
    if (v.name == name) return &v;
  return nullptr;
}

std::optional<AppsConfig> AppsConfig::Parse(std::string_view text, std::string& error) {
  // The last argument turns parse exceptions off; malformed text gives a discarded value, tested
  // next.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "the apps file is not valid JSON";
    return std::nullopt;
  }
  try {
    // The order matters: indexing a value that is not an object throws a JSON exception, which the
    // catch for Bad below does not take.
    if (!j.is_object() || !j.contains("apps") || !j["apps"].is_array())
      throw Bad{"the apps file must be an object with a list \"apps\""};
    AppsConfig cfg;
    std::size_t i = 0;
    for (const auto& a : j["apps"]) {
      AppConfig app = ReadApp(a, i++);
      // Requests are matched to an app by id, and Find stops at the first match, so a second app
      // with the same id would never be reached.
      if (cfg.Find(app.id)) throw Bad{"app " + app.id + " appears twice"};
      cfg.apps_.push_back(std::move(app));
    }
    if (cfg.apps_.empty()) throw Bad{"the apps file lists no app"};
    return cfg;
  } catch (const Bad& b) {
    error = b.what;
    return std::nullopt;
  }
}

std::optional<AppsConfig> AppsConfig::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the apps file " + path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto cfg = Parse(ss.str(), error);
  // Parse does not know the file, so its message gets the path in front here.
  if (!cfg) error = path + ": " + error;
  return cfg;
}

// Null for an unknown id. The pointer leads into apps_, so a later Add may leave it dangling.
const AppConfig* AppsConfig::Find(std::string_view id) const {
  for (const auto& a : apps_)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace backend
