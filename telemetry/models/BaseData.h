#pragma once
// The payload records of the telemetry requests. Every record built on BaseData writes the 27 base
// members first, then its own, in declaration order (the backend reads them by name, but the order
// is part of the wire format we promise).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "telemetry/models/Responses.h"

namespace OrvoSDK::DataModels {

// Device and SDK values the monitoring factory reads.
int32_t BatteryLevelPercent_();
std::string BatteryStatusName_();
std::string PlayerLevel_();

class BaseData {
 public:
  BaseData();
  virtual ~BaseData() = default;
  BaseData(const BaseData&) = default;
  BaseData& operator=(const BaseData&) = default;

  std::string platform = "android";
  std::string environment;
  int64_t creation_date = 0;
  int64_t session_id = 0;
  int64_t session_num = 0;
  double real_time_since_start_up = 0;
  std::string user_id;
  bool is_debug = false;
  std::string idfa;
  std::string idfv;
  std::string ab_test_id;
  std::string user_tag = "NO_TAG";
  std::vector<std::string> user_labels;
  std::string country_code;
  std::string bundle_id;
  std::string app_version;
  std::string build_no = "-1";
  std::string device_model;
  std::string os_version;
  std::string sdk_version;
  std::string engine_version;
  std::string lang;
  std::string timezone_offset;
  std::string connection_type;
  std::string consent_status;
  int64_t order = 0;
  std::string api;

  // Fills the device, app and SDK members (see the .cpp for the order, which decides `order`).
  void CreateBaseData(int64_t sessionID);
  void SetResponseData(const InitResponse& initResponse, const UserResponse& userResponse);
  void SetUserData(const UserResponse& userResponse);
  void TrySetIdfaAndBuildNo();

  // The record as written on the wire, with all members of its actual kind.
  virtual nlohmann::ordered_json ToOrderedJson() const;
  std::string ToJson() const;

  // What every factory does: CreateBaseData with the current session's id (or the one given), then
  // the current session's number.
  void FillFromCurrentSession();
  void FillWithSession(int64_t sessionID);

 protected:
  void WriteBase(nlohmann::ordered_json& j) const;
};

class InitData : public BaseData {
 public:
  bool is_first_open = false;
  void CreateInitData(int64_t sessionID);
  nlohmann::ordered_json ToOrderedJson() const override;
};

class OpenData : public BaseData {
 public:
  bool is_first_open = true;
  bool update_ab = true;
  void CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse);
  nlohmann::ordered_json ToOrderedJson() const override;
};

class SessionData : public BaseData {
 public:
  int64_t start_time = 0;
  int64_t end_time = 0;
  double duration = 0;

  static SessionData CreateSessionData();
  int64_t GetSessionID() const { return start_time; }
  void AssignEndTimeAndDuration(int64_t endTime);
  nlohmann::ordered_json ToOrderedJson() const override;
};

class EventData : public BaseData {
 public:
  std::string type;
  std::string level;
  std::string custom_data;
  static EventData CreateEventData();
  nlohmann::ordered_json ToOrderedJson() const override;
};

class ProgressionData : public BaseData {
 public:
  std::string type;
  std::string level;
  int32_t level_try_count = 0;
  double level_duration = 0;
  std::string custom_data;
  static ProgressionData CreateProgressionData();
  nlohmann::ordered_json ToOrderedJson() const override;
};

template <class T>
class MonitoringData : public BaseData {
 public:
  std::string type;
  int32_t battery_level = 0;
  std::string battery_status;
  std::string lowPowerModeEnabled;
  std::string level;
  T log_data{};
  static MonitoringData CreateMonitoringData() {
    MonitoringData d;
    d.FillFromCurrentSession();
    d.battery_level = BatteryLevelPercent_();
    d.battery_status = BatteryStatusName_();
    d.level = PlayerLevel_();
    return d;
  }
  nlohmann::ordered_json ToOrderedJson() const override {
    nlohmann::ordered_json j = BaseData::ToOrderedJson();
    j["type"] = type;
    j["battery_level"] = battery_level;
    j["battery_status"] = battery_status;
    j["lowPowerModeEnabled"] = lowPowerModeEnabled;
    j["level"] = level;
    j["log_data"] = log_data;
    return j;
  }
};

class RevenueData : public BaseData {
 public:
  std::string type;
  std::string level;
  std::string rev_data;
  std::string custom_data;
  static RevenueData CreateRevenueData();
  nlohmann::ordered_json ToOrderedJson() const override;
};

class TransactionData : public BaseData {
 public:
  std::string type;
  int64_t amount = 0;
  int64_t final_amount = 0;
  std::string source;
  std::string level;
  static TransactionData CreateTransactionData(std::string type, int64_t amount, int64_t final_amount,
                                               std::string source);
  nlohmann::ordered_json ToOrderedJson() const override;
};

class MmpData : public BaseData {
 public:
  std::string mmp_user_id;
  nlohmann::ordered_json ToOrderedJson() const override;
};

enum class OrvoIAPType : int32_t { Purchase = 0, Subscription = 1 };

class GpVerificationData : public BaseData {
 public:
  std::string type;
  std::string item_id;
  std::string transaction_id;
  void CreateGpVerificationData(OrvoIAPType iapType, int64_t sessionID);
  nlohmann::ordered_json ToOrderedJson() const override;
};

// Carried as JSON text inside a monitoring record's log_data.
struct LogData {
  std::string log_string;
  std::string stack_trace;
  std::string ToJson() const;
};

struct FPSData {
  double fps = 0;
  std::string ToJson() const;
};

}  // namespace OrvoSDK::DataModels
