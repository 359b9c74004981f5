/*
 * Keeps an animator's parameter values and finds them by a CRC-32 hash of their names.
 * SetController copies the controller's parameters and defaults into values_, which the setters
 * and getters then use. Setters go through Expect, which warns and does nothing on an unknown hash
 * or a wrong type; getters use Find and fall back quietly to false or zero.
 */
#include "engine/render/Animator.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Precomputes, at compile time, the CRC of each byte value so that StringToHash can take a byte
// per step instead of a bit.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Shifts out the lowest bit and mixes in the reflected CRC-32 polynomial when that bit was 1.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrc = MakeCrcTable();

const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}
}  // namespace

// The hash works on raw bytes, so names are case-sensitive. The result is the CRC's 32 bits read
// as signed, so ids may be negative.
std::int32_t Animator::StringToHash(std::string_view name) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : name) c = kCrc[(c ^ ch) & 0xFFu] ^ (c >> 8);
  return static_cast<std::int32_t>(c ^ 0xFFFFFFFFu);
}

std::int32_t AnimatorControllerParameter::nameHash() const { return Animator::StringToHash(name); }

// Returns the controller so calls can be chained. Animators that already took this controller
// don't see the new parameter until SetController runs again.
AnimatorController& AnimatorController::AddParameter(std::string paramName, AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = std::move(paramName);
  p.type = type;
  parameters.push_back(std::move(p));
  return *this;
}

// Values set earlier are discarded, even when the same controller is passed again; null leaves the
// animator without parameters.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  if (!controller_) return;
  for (const auto& p : controller_->parameters) {
    Value v;
    v.param = p;
    v.hash = p.nameHash();
    // All three defaults are copied whatever the type, so a getter of another type reads that
    // default.
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    values_.push_back(std::move(v));
  }
}

// The reference points into values_ and is invalid after the next SetController. A bad index is
// logged and yields a shared default parameter.
const AnimatorControllerParameter& Animator::GetParameter(int index) const {
  static const AnimatorControllerParameter none{};
  if (index < 0 || index >= parameterCount()) {
    Debug::LogError("Animator parameter index " + std::to_string(index) + " is out of range", this);
    return none;
  }
  return values_[static_cast<std::size_t>(index)].param;
}

std::vector<AnimatorControllerParameter> Animator::parameters() const {
  std::vector<AnimatorControllerParameter> out;
  for (const auto& v : values_) out.push_back(v.param);
  return out;
}

// The first match wins, so a second parameter with the same name or hash can't be reached by id.
Animator::Value* Animator::Find(std::int32_t id) {
  for (auto& v : values_)
    if (v.hash == id) return &v;
  return nullptr;
}
const Animator::Value* Animator::Find(std::int32_t id) const {
  for (const auto& v : values_)
    if (v.hash == id) return &v;
  return nullptr;
}

Animator::Value* Animator::Expect(std::int32_t id, AnimatorControllerParameterType type, const char* op) {
  Value* v = Find(id);
  if (!v) {
    Debug::LogWarning(std::string(op) + ": parameter with hash " + std::to_string(id) + " does not exist", this);
    return nullptr;
  }
  if (v->param.type != type) {
    Debug::LogWarning(std::string(op) + ": parameter '" + v->param.name + "' is a " + TypeName(v->param.type), this);
    return nullptr;
  }
  return v;
}

// The flag and the count are separate: two calls followed by ResetTrigger leave the flag false but
// the count raised by 2.
void Animator::SetTrigger(std::int32_t id) {
  if (Value* v = Expect(id, AnimatorControllerParameterType::Trigger, "SetTrigger")) {
    v->b = true;
    ++v->triggers;
  }
}
void Animator::ResetTrigger(std::int32_t id) {
  if (Value* v = Expect(id, AnimatorControllerParameterType::Trigger, "ResetTrigger")) v->b = false;
}
void Animator::SetBool(std::int32_t id, bool value) {
  if (Value* v = Expect(id, AnimatorControllerParameterType::Bool, "SetBool")) v->b = value;
}
void Animator::SetInteger(std::int32_t id, int value) {
  if (Value* v = Expect(id, AnimatorControllerParameterType::Int, "SetInteger")) v->i = value;
}
void Animator::SetFloat(std::int32_t id, float value) {
  if (Value* v = Expect(id, AnimatorControllerParameterType::Float, "SetFloat")) v->f = value;
}

// Doesn't check the type, so it also tells whether a trigger is set, as triggers share the field
// b.
bool Animator::GetBool(std::int32_t id) const {
  const Value* v = Find(id);
  return v && v->b;
}
int Animator::GetInteger(std::int32_t id) const {
  const Value* v = Find(id);
  return v ? v->i : 0;
}
float Animator::GetFloat(std::int32_t id) const {
  const Value* v = Find(id);
  return v ? v->f : 0.0f;
}
int Animator::TriggerCount(std::int32_t id) const {
  const Value* v = Find(id);
  return v ? v->triggers : 0;
}

}  // namespace engine
