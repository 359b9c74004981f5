#pragma once
// A report on its way to the backend: the payload's JSON text (the exact HTTP body and signed
// message), its URL and its send history. Also the element of the persisted queue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace OrvoSDK::DataModels {

class BaseData;

class OrvoRequest {
 public:
  enum class RequestType : int32_t {
    USER = 0,
    INIT = 1,
    SESSION = 2,
    OPEN = 3,
    PROGRESSION = 4,
    EVENT = 5,
    MONITORING = 6,
    REVENUE = 7,
    TEST = 8,
    TRANSACTION = 9,
    MMP = 10,
    GP_VERIFICATION = 11,
  };

  OrvoRequest() = default;
  OrvoRequest(RequestType type, const BaseData& payload);

  std::string url;
  std::string data;
  int32_t tryCount = 0;
  int64_t lastTryTS = 0;
  std::string userId;
  RequestType requestType = RequestType::USER;

  static std::string GetRequestUrl(RequestType type);
  void ReCreateUrl();
  static RequestType GetTypeWithName(const std::string& name);
  // "PROGRESSION" for RequestType::PROGRESSION; "" outside the enumeration.
  static const char* TypeName(RequestType type);
  // The path of a type, without the base address ("" for TEST and unknown values).
  static const char* TypePath(RequestType type);
  // The type whose path ends `url`, if any (for answers that name only the URL).
  static std::optional<RequestType> TypeOfUrl(const std::string& url);

  std::string ToJson() const;
};

struct QueueData {
  // Empty when a file held no list at all, which is not the same as an empty list.
  std::optional<std::vector<OrvoRequest>> queue;
  std::string ToJson() const;
};

void to_json(nlohmann::ordered_json& j, const OrvoRequest& v);
void from_json(const nlohmann::json& j, OrvoRequest& v);
void to_json(nlohmann::ordered_json& j, const QueueData& v);
void from_json(const nlohmann::json& j, QueueData& v);

}  // namespace OrvoSDK::DataModels
