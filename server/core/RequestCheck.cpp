#include "server/core/RequestCheck.h"

#include <cstdint>
#include <limits>

#include "server/core/Hmac.h"

namespace backend {

namespace {

bool HasKind(const nlohmann::json& v, MemberKind kind) {
  switch (kind) {
    case MemberKind::Text: return v.is_string();
    case MemberKind::Flag: return v.is_boolean();
    // A whole number counts as a Double too: 3 passes like 3.5.
    case MemberKind::Double: return v.is_number();
    case MemberKind::Int64:
      // The parser keeps non-negative integers as unsigned, and is_number_integer is true for
      // those as well. One above the signed maximum has to be refused here, or a later read as
      // int64_t would wrap.
      if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int64_t>::max());
      return v.is_number_integer();
    case MemberKind::Int32:
      if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int32_t>::max());
      if (!v.is_number_integer()) return false;
      {
        // From parsed text only negative integers get this far: -2147483648 passes, -2147483649
        // does not.
        auto i = v.get<int64_t>();
        return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
      }
    case MemberKind::TextList:
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
  }
  return false;
}

bool HoldsNul(const nlohmann::json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>().find('\0') != std::string::npos;
  if (v.is_array())
    for (const auto& e : v)
      if (HoldsNul(e)) return true;
  return false;
}

BodyCheck Fail(std::string member, std::string error) {
  BodyCheck c;
  c.member = std::move(member);
  c.error = std::move(error);
  return c;
}

constexpr const char* kKeyedTexts[] = {"idfv", "user_id", "type", "level", "app_version"};

}  // namespace

std::span<const char* const> KeyedTexts() { return kKeyedTexts; }

BodyCheck CheckBody(const Endpoint& endpoint, std::string_view body) {
  if (body.empty()) return Fail("", "empty body");
  // No exceptions and no callback: a malformed text gives a discarded value. Invalid UTF-8 inside
  // a string is a parse error too.
  nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded()) return Fail("", "body is not JSON");
  if (!j.is_object()) return Fail("", "body is not a JSON object");
  for (const Member& m : endpoint.members) {
    auto it = j.find(m.name);
    if (it == j.end()) return Fail(m.name, std::string("missing member ") + m.name);
    if (!HasKind(*it, m.kind)) return Fail(m.name, std::string(m.name) + " must be " + KindName(m.kind));
    // PostgreSQL text cannot hold U+0000 and would cut it there (two devices stored as one): such
    // a record is refused by either store alike.
    if (HoldsNul(*it)) return Fail(m.name, std::string(m.name) + " must not hold U+0000");
  }
  // The backend reads these wherever they stand (a record whose own members lack them may still
  // carry them), so the same holds for them as for members.
  for (const char* name : kKeyedTexts) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) continue;
    if (HoldsNul(*it)) return Fail(name, std::string(name) + " must not hold U+0000");
    // Longer than PostgreSQL can index once joined with the key's other parts: refused by either
    // store alike, not stored by one and refused by the other with a server error retried for ever.
    if (it->get_ref<const std::string&>().size() > kMaxKeyTextBytes)
      return Fail(name, std::string(name) + " must be at most " + std::to_string(kMaxKeyTextBytes) + " bytes");
  }
  // A record must say whose it is: a device id (every client record has one) or a user id.
  const auto& idfv = j["idfv"].get_ref<const std::string&>();
  const auto& user = j["user_id"].get_ref<const std::string&>();
  if (endpoint.type == RequestType::USER && idfv.empty()) return Fail("idfv", "idfv must not be empty");
  if (idfv.empty() && user.empty()) return Fail("user_id", "user_id or idfv must not be empty");
  BodyCheck ok;
  ok.ok = true;
  ok.json = std::move(j);
  return ok;
}

Verdict CheckRequest(const AppsConfig& apps, std::string_view path, std::string_view appId,
                     std::string_view authorization, std::string_view body) {
  Verdict v;
  v.endpoint = FindEndpoint(path);
  if (!v.endpoint) {
    v.status = 404;
    v.error = "unknown path";
    return v;
  }
  v.app = apps.Find(appId);
  if (!v.app) {
    v.status = 401;
    v.error = appId.empty() ? "missing x-app-id" : "unknown app";
    return v;
  }
  if (authorization.empty()) {
    v.status = 401;
    v.error = "missing x-authorization";
    return v;
  }
  // The HMAC covers the body bytes as they arrived; a re-serialised JSON could differ in spacing
  // or order and fail.
  if (!ConstantTimeEquals(authorization, HmacSha256Hex(v.app->secret, body))) {
    v.status = 401;
    v.error = "bad signature";
    return v;
  }
  BodyCheck b = CheckBody(*v.endpoint, body);
  // v.app stays set on this refusal, so the caller can name the app in its log.
  if (!b.ok) {
    v.status = 400;
    v.error = std::move(b.error);
    v.member = std::move(b.member);
    return v;
  }
  v.status = 200;
  v.json = std::move(b.json);
  return v;
}

std::string ErrorBody(std::string_view error, std::string_view member) {
  nlohmann::ordered_json j;
  j["error"] = std::string(error);
  if (!member.empty()) j["member"] = std::string(member);
  // Invalid UTF-8 becomes U+FFFD; the default handler would throw while an error is being
  // answered.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace backend
