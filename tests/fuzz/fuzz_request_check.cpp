// Request checking on arbitrary bodies. The first byte picks the path; the rest is the body, sent
// once correctly signed (so the body checks are reached) and once with a signature taken from the
// input. Whatever is accepted must really have every member of its record with its kind, and no
// keyed text over its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzApps.h"
#include "server/core/Hmac.h"
#include "server/core/RequestCheck.h"

namespace {

bool Holds(const nlohmann::json& v, backend::MemberKind k) {
  using K = backend::MemberKind;
  switch (k) {
    case K::Text: return v.is_string();
    case K::Flag: return v.is_boolean();
    case K::Double: return v.is_number();
    case K::Int32:
    case K::Int64: return v.is_number_integer();
    case K::TextList: return v.is_array();
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto endpoints = backend::Endpoints();
  const std::string path = data[0] < endpoints.size() * 20 ? endpoints[data[0] % endpoints.size()].path
                                                           : std::string(reinterpret_cast<const char*>(data), size % 24);
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  backend::Verdict v = backend::CheckRequest(fuzzsupport::Apps(), path, "game",
                                             backend::HmacSha256Hex("fuzz-secret", body), body);
  if (v.status == 200) {
    for (const auto& m : v.endpoint->members) {
      auto it = v.json.find(m.name);
      if (it == v.json.end() || !Holds(*it, m.kind)) std::abort();
    }
    // Nothing a store keys rows by is accepted that PostgreSQL could not keep or index.
    for (const char* name : backend::KeyedTexts()) {
      auto it = v.json.find(name);
      if (it == v.json.end() || !it->is_string()) continue;
      const auto& text = it->get_ref<const std::string&>();
      if (text.size() > backend::kMaxKeyTextBytes || text.find('\0') != std::string::npos) std::abort();
    }
  } else if (v.status != 400 && v.status != 404) {
    std::abort();  // a correct signature from a known app is never refused as unauthorised
  }
  // A signature made of the input itself is accepted only if it is the right one.
  std::string forged = body.substr(0, 64);
  backend::Verdict f = backend::CheckRequest(fuzzsupport::Apps(), path, "game", forged, body);
  if (f.status == 200 && forged != backend::HmacSha256Hex("fuzz-secret", body)) std::abort();
  // The error answer is always JSON.
  if (v.status != 200) {
    auto e = nlohmann::json::parse(backend::ErrorBody(v.error, v.member), nullptr, false);
    if (!e.is_object()) std::abort();
  }
  return 0;
}
