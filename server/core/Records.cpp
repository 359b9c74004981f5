/*
 * Describes, for each request type, its path, its name and the typed members that go with it. With
 * puts the shared members ahead of a type's own, one function per type holds the resulting list,
 * and Table joins them into the endpoint rows that the lookups search. Everything but the shared
 * array is built on first use and not changed afterwards, so the pointers and the span handed out
 * stay valid while the program runs.
 */
#include "server/core/Records.h"

#include <array>
#include <vector>

namespace backend {

namespace {

using K = MemberKind;

// The members that each request type has; adding one here adds it to every list below.
constexpr Member kBase[] = {
    {"platform", K::Text},       {"environment", K::Text},   {"creation_date", K::Int64},
    {"session_id", K::Int64},    {"session_num", K::Int64},  {"real_time_since_start_up", K::Double},
    {"user_id", K::Text},        {"is_debug", K::Flag},      {"idfa", K::Text},
    {"idfv", K::Text},           {"ab_test_id", K::Text},    {"user_tag", K::Text},
    {"user_labels", K::TextList}, {"country_code", K::Text}, {"bundle_id", K::Text},
    {"app_version", K::Text},    {"build_no", K::Text},      {"device_model", K::Text},
    {"os_version", K::Text},     {"sdk_version", K::Text},   {"engine_version", K::Text},
    {"lang", K::Text},           {"timezone_offset", K::Text}, {"connection_type", K::Text},
    {"consent_status", K::Text}, {"order", K::Int64},        {"api", K::Text},
};

// Copies the 27 shared members and appends the type's own, so Mmp() ends up with 28. Names are not
// compared, so one that is already in kBase would be listed twice.
std::vector<Member> With(std::initializer_list<Member> own) {
  std::vector<Member> all(std::begin(kBase), std::end(kBase));
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

const std::vector<Member>& Base() {
  // A function-local static is built once, at the first call, and the language makes that first
  // call thread-safe.
  static const std::vector<Member> m = With({});
  return m;
}
const std::vector<Member>& Init() {
  static const std::vector<Member> m = With({{"is_first_open", K::Flag}});
  return m;
}
const std::vector<Member>& Open() {
  static const std::vector<Member> m = With({{"is_first_open", K::Flag}, {"update_ab", K::Flag}});
  return m;
}
const std::vector<Member>& Session() {
  static const std::vector<Member> m =
      With({{"start_time", K::Int64}, {"end_time", K::Int64}, {"duration", K::Double}});
  return m;
}
const std::vector<Member>& Progression() {
  // The try count is 32-bit, while the other whole numbers in these tables, except battery_level,
  // are 64-bit.
  static const std::vector<Member> m = With({{"type", K::Text},
                                             {"level", K::Text},
                                             {"level_try_count", K::Int32},
                                             {"level_duration", K::Double},
                                             {"custom_data", K::Text}});
  return m;
}
const std::vector<Member>& Event() {
  static const std::vector<Member> m = With({{"type", K::Text}, {"level", K::Text}, {"custom_data", K::Text}});
  return m;
}
const std::vector<Member>& Monitoring() {
  // lowPowerModeEnabled is Text, not Flag, unlike is_debug in the shared members.
  static const std::vector<Member> m = With({{"type", K::Text},
                                             {"battery_level", K::Int32},
                                             {"battery_status", K::Text},
                                             {"lowPowerModeEnabled", K::Text},
                                             {"level", K::Text},
                                             {"log_data", K::Text}});
  return m;
}
const std::vector<Member>& Revenue() {
  static const std::vector<Member> m =
      With({{"type", K::Text}, {"level", K::Text}, {"rev_data", K::Text}, {"custom_data", K::Text}});
  return m;
}
const std::vector<Member>& Transaction() {
  static const std::vector<Member> m = With({{"type", K::Text},
                                             {"amount", K::Int64},
                                             {"final_amount", K::Int64},
                                             {"source", K::Text},
                                             {"level", K::Text}});
  return m;
}
const std::vector<Member>& Mmp() {
  static const std::vector<Member> m = With({{"mmp_user_id", K::Text}});
  return m;
}
const std::vector<Member>& GpVerification() {
  static const std::vector<Member> m =
      With({{"type", K::Text}, {"item_id", K::Text}, {"transaction_id", K::Text}});
  return m;
}

const std::vector<Endpoint>& Table() {
  // Both FindEndpoint overloads return the first match, so a path or type may stand in one row
  // only; a second row would never be found.
  static const std::vector<Endpoint> t = {
      {RequestType::USER, "/new/v2/user", "USER", Base()},
      {RequestType::INIT, "/new/v2/open/init", "INIT", Init()},
      {RequestType::SESSION, "/new/v2/data/session", "SESSION", Session()},
      {RequestType::OPEN, "/new/v2/open", "OPEN", Open()},
      {RequestType::PROGRESSION, "/new/v2/data/progression", "PROGRESSION", Progression()},
      {RequestType::EVENT, "/new/v2/data/event", "EVENT", Event()},
      {RequestType::MONITORING, "/new/v2/data/monitoring", "MONITORING", Monitoring()},
      {RequestType::REVENUE, "/new/v2/data/revenue", "REVENUE", Revenue()},
      {RequestType::TRANSACTION, "/new/v2/data/transaction", "TRANSACTION", Transaction()},
      {RequestType::MMP, "/new/v2/mmp", "MMP", Mmp()},
      {RequestType::GP_VERIFICATION, "/new/v2/iap/gp", "GP_VERIFICATION", GpVerification()},
  };
  return t;
}

}  // namespace

std::span<const Endpoint> Endpoints() { return Table(); }

const Endpoint* FindEndpoint(std::string_view path) {
  // The path must match exactly: "/new/v2/open" does not find "/new/v2/open/init", and a trailing
  // slash or a query string finds nothing.
  for (const auto& e : Table())
    if (path == e.path) return &e;
  return nullptr;
}

const Endpoint* FindEndpoint(RequestType type) {
  for (const auto& e : Table())
    if (e.type == type) return &e;
  // Null for a type with no row, so callers must check.
  return nullptr;
}

const char* KindName(MemberKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators points out a
  // new kind.
  switch (kind) {
    case K::Text: return "text";
    case K::Int32: return "a 32-bit integer";
    case K::Int64: return "a 64-bit integer";
    case K::Double: return "a number";
    case K::Flag: return "true or false";
    case K::TextList: return "a list of texts";
  }
  // Reached only by a value that is none of the enumerators above.
  return "?";
}

}  // namespace backend
