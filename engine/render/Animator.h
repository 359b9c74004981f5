#pragma once
// Animation controller with named parameters. There is no state machine here: the parameters are
// what game code writes and what the front-end (or a test) reads. Parameters are found by the
// 32-bit hash of their name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
  std::int32_t nameHash() const;
};

// The authored controller: a name and its parameters, shared by the animators that use it.
class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "Controller") : name(std::move(name)) {}
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;

  AnimatorController& AddParameter(std::string paramName, AnimatorControllerParameterType type);
};

class Animator : public Component {
 public:
  // CRC-32 of the name's bytes, as a signed 32-bit number.
  static std::int32_t StringToHash(std::string_view name);

  // Setting the controller resets every parameter to its default.
  void SetController(std::shared_ptr<AnimatorController> controller);
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }

  int parameterCount() const { return static_cast<int>(values_.size()); }
  const AnimatorControllerParameter& GetParameter(int index) const;
  std::vector<AnimatorControllerParameter> parameters() const;

  // An unknown parameter or one of another type logs a warning and changes nothing.
  void SetTrigger(std::int32_t id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::int32_t id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void SetBool(std::int32_t id, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetInteger(std::int32_t id, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetFloat(std::int32_t id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }

  // A trigger reads as a bool: set until reset (or consumed by the front-end with ResetTrigger).
  bool GetBool(std::int32_t id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  int GetInteger(std::int32_t id) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  float GetFloat(std::int32_t id) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  bool HasParameter(std::int32_t id) const { return Find(id) != nullptr; }
  // How many times each trigger was set since the controller was assigned.
  int TriggerCount(std::int32_t id) const;
  int TriggerCount(std::string_view name) const { return TriggerCount(StringToHash(name)); }

  float speed = 1.0f;

 private:
  struct Value {
    AnimatorControllerParameter param;
    std::int32_t hash = 0;
    float f = 0.0f;
    int i = 0;
    bool b = false;
    int triggers = 0;
  };
  Value* Find(std::int32_t id);
  const Value* Find(std::int32_t id) const;
  Value* Expect(std::int32_t id, AnimatorControllerParameterType type, const char* op);

  std::shared_ptr<AnimatorController> controller_;
  std::vector<Value> values_;
};

}  // namespace engine
