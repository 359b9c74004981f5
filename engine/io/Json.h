#pragma once
// JSON records: plain records read and written by field name with nlohmann/json. Missing members
// keep their defaults, unknown members are ignored, malformed text is an error value, never a crash.
//
//   struct LevelData { int level = 0; float goal = 10; };
//   ENGINE_JSON_RECORD(LevelData, level, goal)
//   auto r = engine::FromJson<LevelData>(text);   // r.ok(), r.value, r.error
//
// ENGINE_JSON_RECORD is NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT with checked integers: a
// fractional value (2.9) or one outside the member's range (1e40 for a 32-bit member) is an error
// naming the member, never a silent truncation or wrap.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace detail {

[[noreturn]] inline void BadMember(const char* name, const nlohmann::json& v, const char* why) {
  throw nlohmann::json::other_error::create(
      599, std::string("member '") + name + "': " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               " " + why,
      nullptr);
}

template <class I>
I CheckedInteger(const char* name, const nlohmann::json& v) {
  using L = std::numeric_limits<I>;
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(L::max())) BadMember(name, v, "is out of range");
    return static_cast<I>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<I>) {
      if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max()))
        BadMember(name, v, "is out of range");
    } else {
      if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max()))
        BadMember(name, v, "is out of range");
    }
    return static_cast<I>(i);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) BadMember(name, v, "is not a whole number");
    // Both bounds are exact in double for every width up to 32 bits; for 64 bits the upper one is
    // 2^63 (or 2^64), itself out of range.
    if (d < static_cast<double>(L::min()) || d >= static_cast<double>(L::max()) + 1.0)
      BadMember(name, v, "is out of range");
    return static_cast<I>(d);
  }
  return v.get<I>();  // strings, null...: the library's own type error
}

template <class T>
struct IsIntegerMember : std::bool_constant<std::is_integral_v<T> && !std::is_same_v<T, bool>> {};

// A list member (a vector of values). The value type is asked for first, in a concept of its own:
// clang 14 errs on `typename T::value_type` in a requires-expression's parameters for a T without one.
template <class T>
concept ListOfValues = requires { typename T::value_type; } && requires(T& t, typename T::value_type v) { t.push_back(v); };

// One member of a record: absent keeps the default; integers (and lists of them) are checked.
template <class T>
void ReadMember(const nlohmann::json& j, const char* name, T& out, const T& fallback) {
  if (!j.is_object()) {
    out = j.value(name, fallback);  // the library's type error for a record that is not an object
    return;
  }
  auto it = j.find(name);
  if (it == j.end()) {
    out = fallback;
    return;
  }
  if constexpr (IsIntegerMember<T>::value) {
    out = CheckedInteger<T>(name, *it);
  } else if constexpr (std::is_enum_v<T>) {
    if (it->is_number()) out = static_cast<T>(CheckedInteger<std::underlying_type_t<T>>(name, *it));
    else out = it->template get<T>();
  } else if constexpr (ListOfValues<T> && !std::is_same_v<T, std::string>) {
    if constexpr (IsIntegerMember<typename T::value_type>::value) {
      if (!it->is_array()) {
        out = it->template get<T>();
        return;
      }
      T list;
      for (const auto& e : *it) list.push_back(CheckedInteger<typename T::value_type>(name, e));
      out = std::move(list);
    } else {
      out = it->template get<T>();
    }
  } else {
    out = it->template get<T>();
  }
}

}  // namespace detail

template <class T>
struct JsonResult {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

inline JsonResult<nlohmann::json> ParseJson(const std::string& text) {
  JsonResult<nlohmann::json> r;
  try {
    r.value = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

template <class T>
JsonResult<T> FromJsonValue(const nlohmann::json& j) {
  JsonResult<T> r;
  try {
    T value{};
    from_json(j, value);
    r.value = std::move(value);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

template <class T>
JsonResult<T> FromJson(const std::string& text) {
  auto parsed = ParseJson(text);
  if (!parsed.ok()) return {std::nullopt, parsed.error};
  return FromJsonValue<T>(*parsed.value);
}

// For readers that refuse a line naming what is wrong rather than throw (recordings, report files):
// a whole number in [lo, hi] whichever integer kind the parser gave it (nothing for a float, a text,
// or a number out of range), and a text member (`fallback` when missing, nothing when not a text).
template <class Json>
std::optional<std::int64_t> WholeIn(const Json& v, std::int64_t lo, std::int64_t hi) {
  if (v.is_number_unsigned()) {
    const auto u = v.template get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi) || static_cast<std::int64_t>(u) < lo) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.template get<std::int64_t>();
  return i >= lo && i <= hi ? std::optional(i) : std::nullopt;
}

template <class Json>
std::optional<std::int64_t> WholeMember(const Json& j, const char* key, std::int64_t lo, std::int64_t hi) {
  const auto it = j.find(key);
  return it == j.end() ? std::nullopt : WholeIn(*it, lo, hi);
}

template <class Json>
std::optional<std::string> TextMember(const Json& j, const char* key, const std::string& fallback) {
  const auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_string()) return std::nullopt;
  return it->template get<std::string>();
}

// Invalid UTF-8 in a text becomes U+FFFD instead of ending the process.
template <class T>
std::string ToJson(const T& value, int indent = -1) {
  nlohmann::json j = value;
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine

#define ENGINE_JSON_READ_CHECKED(v1) \
  ::engine::detail::ReadMember(nlohmann_json_j, #v1, nlohmann_json_t.v1, nlohmann_json_default_obj.v1);

#define ENGINE_JSON_RECORD(Type, ...)                                                                   \
  inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {                   \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                            \
  }                                                                                                     \
  inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {                 \
    const Type nlohmann_json_default_obj{};                                                             \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENGINE_JSON_READ_CHECKED, __VA_ARGS__))                    \
  }
