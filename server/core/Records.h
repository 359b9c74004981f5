#pragma once
// What the backend accepts: each path of the telemetry client, the record its body holds, and that
// record's members with their JSON kinds (the client's records, member for member).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "telemetry/models/OrvoRequest.h"

namespace backend {

using RequestType = OrvoSDK::DataModels::OrvoRequest::RequestType;

enum class MemberKind { Text, Int32, Int64, Double, Flag, TextList };

struct Member {
  const char* name;
  MemberKind kind;
};

struct Endpoint {
  RequestType type;
  const char* path;
  const char* name;  // "PROGRESSION"
  std::span<const Member> members;
};

// Every path the client posts to.
std::span<const Endpoint> Endpoints();
const Endpoint* FindEndpoint(std::string_view path);
const Endpoint* FindEndpoint(RequestType type);

// "text", "32-bit integer", ... for error messages.
const char* KindName(MemberKind kind);

}  // namespace backend
