/*
 * Turns a payload record into a queued request and back from its stored JSON. One table ties each
 * request type to its name and path, and the URL building and the look-ups by name or URL read it.
 * The URL is the base address plus the type's path, so it can be rebuilt later from requestType
 * alone. Reading resets the target first, then fills in the members that are present.
 */
#include "telemetry/models/OrvoRequest.h"

#include <algorithm>
#include <cctype>

#include "telemetry/OrvoBase.h"
#include "telemetry/models/BaseData.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK::DataModels {

using detail::IsRecord;
using detail::Read;

namespace {
struct TypeInfo {
  OrvoRequest::RequestType type;
  const char* name;
  const char* path;
};
// Info uses the enum value as the row index, so rows must stay in enum order without gaps:
// GP_VERIFICATION is 11 and sits in row 11.
constexpr TypeInfo kTypes[] = {
    {OrvoRequest::RequestType::USER, "USER", "/new/v2/user"},
    {OrvoRequest::RequestType::INIT, "INIT", "/new/v2/open/init"},
    {OrvoRequest::RequestType::SESSION, "SESSION", "/new/v2/data/session"},
    {OrvoRequest::RequestType::OPEN, "OPEN", "/new/v2/open"},
    {OrvoRequest::RequestType::PROGRESSION, "PROGRESSION", "/new/v2/data/progression"},
    {OrvoRequest::RequestType::EVENT, "EVENT", "/new/v2/data/event"},
    {OrvoRequest::RequestType::MONITORING, "MONITORING", "/new/v2/data/monitoring"},
    {OrvoRequest::RequestType::REVENUE, "REVENUE", "/new/v2/data/revenue"},
    {OrvoRequest::RequestType::TEST, "TEST", ""},
    {OrvoRequest::RequestType::TRANSACTION, "TRANSACTION", "/new/v2/data/transaction"},
    {OrvoRequest::RequestType::MMP, "MMP", "/new/v2/mmp"},
    {OrvoRequest::RequestType::GP_VERIFICATION, "GP_VERIFICATION", "/new/v2/iap/gp"},
};

// The range check matters because from_json casts whatever integer was stored; 12 or -1 gives null
// here, and an empty name and path in the callers.
const TypeInfo* Info(OrvoRequest::RequestType type) {
  auto v = static_cast<int32_t>(type);
  if (v < 0 || v >= static_cast<int32_t>(std::size(kTypes))) return nullptr;
  return &kTypes[v];
}
}  // namespace

// The payload is turned into text now, so later changes to the record do not reach the request.
OrvoRequest::OrvoRequest(RequestType type, const BaseData& payload)
    : url(GetRequestUrl(type)), data(payload.ToJson()), userId(payload.user_id), requestType(type) {}

const char* OrvoRequest::TypeName(RequestType type) {
  const TypeInfo* i = Info(type);
  return i ? i->name : "";
}

const char* OrvoRequest::TypePath(RequestType type) {
  const TypeInfo* i = Info(type);
  return i ? i->path : "";
}

std::string OrvoRequest::GetRequestUrl(RequestType type) {
  const char* path = TypePath(type);
  if (!*path) return "";
  std::string base = OrvoBase::BaseUrl();
  while (!base.empty() && base.back() == '/') base.pop_back();  // "https://host/" is as good as "https://host"
  return base + path;
}

void OrvoRequest::ReCreateUrl() { url = GetRequestUrl(requestType); }

OrvoRequest::RequestType OrvoRequest::GetTypeWithName(const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const auto& t : kTypes)
    if (t.type != RequestType::TEST && upper == t.name) return t.type;
  return RequestType::OPEN;
}

std::optional<OrvoRequest::RequestType> OrvoRequest::TypeOfUrl(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  for (const auto& t : kTypes) {
    std::string_view p = t.path;
    // An empty path would match the end of every URL, so TEST is skipped.
    if (p.empty() || path.size() < p.size()) continue;
    if (path.compare(path.size() - p.size(), p.size(), p) == 0) return t.type;
  }
  return std::nullopt;
}

std::string OrvoRequest::ToJson() const {
  nlohmann::ordered_json j = *this;
  return detail::Dump(j);
}

void to_json(nlohmann::ordered_json& j, const OrvoRequest& v) {
  j = nlohmann::ordered_json::object();
  j["url"] = v.url;
  j["data"] = v.data;
  j["tryCount"] = v.tryCount;
  j["lastTryTS"] = v.lastTryTS;
  j["userId"] = v.userId;
  // Stored as a number, so renumbering the enum would change the meaning of saved requests.
  j["requestType"] = static_cast<int32_t>(v.requestType);
}

void from_json(const nlohmann::json& j, OrvoRequest& v) {
  v = {};
  if (!IsRecord(j, "request")) return;
  Read(j, "url", v.url);
  Read(j, "data", v.data);
  Read(j, "tryCount", v.tryCount);
  Read(j, "lastTryTS", v.lastTryTS);
  Read(j, "userId", v.userId);
  int32_t type = 0;
  Read(j, "requestType", type);
  v.requestType = static_cast<OrvoRequest::RequestType>(type);
}

std::string QueueData::ToJson() const {
  nlohmann::ordered_json j = *this;
  return detail::Dump(j);
}

void to_json(nlohmann::ordered_json& j, const QueueData& v) {
  j = nlohmann::ordered_json::object();
  // An absent list is written as [], so it reads back as present but empty.
  j["queue"] = v.queue ? *v.queue : std::vector<OrvoRequest>{};
}

void from_json(const nlohmann::json& j, QueueData& v) {
  v = {};
  if (!IsRecord(j, "queue data")) return;
  auto it = j.find("queue");
  if (it == j.end() || it->is_null()) return;
  v.queue = it->get<std::vector<OrvoRequest>>();
}

}  // namespace OrvoSDK::DataModels
