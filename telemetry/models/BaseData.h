#pragma once
// The payload records of the telemetry requests. Every record built on BaseData writes the 27 base
// members first, then its own, in declaration order (the backend reads them by name, but the order
// is part of the wire format we promise).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "telemetry/models/JsonFields.h"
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

  // The record as written on the wire, with all members of its actual kind: as a JSON tree, or
  // appended to `out` as text (the same text, written without the tree).
  virtual nlohmann::ordered_json ToOrderedJson() const;
  virtual void WriteJson(std::string& out) const;
  std::string ToJson() const;

  // Every member in wire order, as visitor(name, value); each record lists its own after these.
  template <class V>
  void Members(V& v) const {
    v("platform", platform);
    v("environment", environment);
    v("creation_date", creation_date);
    v("session_id", session_id);
    v("session_num", session_num);
    v("real_time_since_start_up", real_time_since_start_up);
    v("user_id", user_id);
    v("is_debug", is_debug);
    v("idfa", idfa);
    v("idfv", idfv);
    v("ab_test_id", ab_test_id);
    v("user_tag", user_tag);
    v("user_labels", user_labels);
    v("country_code", country_code);
    v("bundle_id", bundle_id);
    v("app_version", app_version);
    v("build_no", build_no);
    v("device_model", device_model);
    v("os_version", os_version);
    v("sdk_version", sdk_version);
    v("engine_version", engine_version);
    v("lang", lang);
    v("timezone_offset", timezone_offset);
    v("connection_type", connection_type);
    v("consent_status", consent_status);
    v("order", order);
    v("api", api);
  }

  // What every factory does: CreateBaseData with the current session's id (or the one given), then
  // the current session's number.
  void FillFromCurrentSession();
  void FillWithSession(int64_t sessionID);

};

// The two writers of a record kind, from its Members.
#define ORVO_RECORD_WRITERS                                                                        \
  nlohmann::ordered_json ToOrderedJson() const override { return detail::OrderedJsonOf(*this); } \
  void WriteJson(std::string& out) const override { detail::WriteJsonOf(*this, out); }

class InitData : public BaseData {
 public:
  bool is_first_open = false;
  void CreateInitData(int64_t sessionID);
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("is_first_open", is_first_open);
  }
  ORVO_RECORD_WRITERS
};

class OpenData : public BaseData {
 public:
  bool is_first_open = true;
  bool update_ab = true;
  void CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse);
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("is_first_open", is_first_open);
    v("update_ab", update_ab);
  }
  ORVO_RECORD_WRITERS
};

class SessionData : public BaseData {
 public:
  int64_t start_time = 0;
  int64_t end_time = 0;
  double duration = 0;

  static SessionData CreateSessionData();
  int64_t GetSessionID() const { return start_time; }
  void AssignEndTimeAndDuration(int64_t endTime);
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("start_time", start_time);
    v("end_time", end_time);
    v("duration", duration);
  }
  ORVO_RECORD_WRITERS
};

class EventData : public BaseData {
 public:
  std::string type;
  std::string level;
  std::string custom_data;
  static EventData CreateEventData();
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("level", level);
    v("custom_data", custom_data);
  }
  ORVO_RECORD_WRITERS
};

class ProgressionData : public BaseData {
 public:
  std::string type;
  std::string level;
  int32_t level_try_count = 0;
  double level_duration = 0;
  std::string custom_data;
  static ProgressionData CreateProgressionData();
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("level", level);
    v("level_try_count", level_try_count);
    v("level_duration", level_duration);
    v("custom_data", custom_data);
  }
  ORVO_RECORD_WRITERS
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
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("battery_level", battery_level);
    v("battery_status", battery_status);
    v("lowPowerModeEnabled", lowPowerModeEnabled);
    v("level", level);
    v("log_data", log_data);
  }
  ORVO_RECORD_WRITERS
};

class RevenueData : public BaseData {
 public:
  std::string type;
  std::string level;
  std::string rev_data;
  std::string custom_data;
  static RevenueData CreateRevenueData();
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("level", level);
    v("rev_data", rev_data);
    v("custom_data", custom_data);
  }
  ORVO_RECORD_WRITERS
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
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("amount", amount);
    v("final_amount", final_amount);
    v("source", source);
    v("level", level);
  }
  ORVO_RECORD_WRITERS
};

class MmpData : public BaseData {
 public:
  std::string mmp_user_id;
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("mmp_user_id", mmp_user_id);
  }
  ORVO_RECORD_WRITERS
};

enum class OrvoIAPType : int32_t { Purchase = 0, Subscription = 1 };

class GpVerificationData : public BaseData {
 public:
  std::string type;
  std::string item_id;
  std::string transaction_id;
  void CreateGpVerificationData(OrvoIAPType iapType, int64_t sessionID);
  template <class V>
  void Members(V& v) const {
    BaseData::Members(v);
    v("type", type);
    v("item_id", item_id);
    v("transaction_id", transaction_id);
  }
  ORVO_RECORD_WRITERS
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

#undef ORVO_RECORD_WRITERS

}  // namespace OrvoSDK::DataModels
