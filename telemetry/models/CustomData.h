#pragma once
// Key-value additions to a report, turned into text by Utilities::BuildCustomJson. Each map keeps
// insertion order; a key is unique within its map.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace OrvoSDK::DataModels {

class CustomData {
 public:
  using FieldValue = std::variant<int32_t, bool, char, std::string>;

  CustomData& AddObject(const std::string& key, int32_t value);
  CustomData& AddObject(const std::string& key, float value);
  CustomData& AddObject(const std::string& key, bool value);
  CustomData& AddObject(const std::string& key, std::string value);
  CustomData& AddObject(const std::string& key, const char* value);
  CustomData& AddObject(const std::string& key, double value);
  CustomData& AddObject(const std::string& key, int64_t value);
  CustomData& AddObject(const std::string& key, char value);

  std::vector<std::pair<std::string, FieldValue>> fields;
  std::vector<std::pair<std::string, int64_t>> fieldsLong;
  std::vector<std::pair<std::string, double>> fieldsDouble;
  std::vector<std::pair<std::string, float>> fieldsFloat;
};

}  // namespace OrvoSDK::DataModels
