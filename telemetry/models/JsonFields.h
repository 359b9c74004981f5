#pragma once
// Reading and writing helpers shared by the telemetry records. Records are written with
// ordered_json because member order is part of the wire format; they are read leniently: a missing
// or null member keeps the field's default, unknown members are ignored, a wrong kind is an error.
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace OrvoSDK::DataModels::detail {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  it->get_to(field);
}

// An inner record may be absent or null; anything else that is not an object is an error.
inline bool IsRecord(const nlohmann::json& j, const char* what) {
  if (j.is_null()) return false;
  if (!j.is_object()) throw std::runtime_error(std::string(what) + " is not a JSON object");
  return true;
}

// Invalid UTF-8 in a text field is replaced rather than allowed to abort the write.
inline std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Writes one record's members straight into JSON text, giving exactly the text that Dump gives for
// the same members put into an ordered_json, without building the tree (a report is written on the
// main thread, and the tree costs most of it). Plain ASCII is written here; a text with any other
// byte goes through the JSON library, so its UTF-8 checks and replacement stay the same.
class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) { out_.push_back('{'); }
  void End() { out_.push_back('}'); }

  template <class T>
  void operator()(const char* key, const T& value) {
    if (!first_) out_.push_back(',');
    first_ = false;
    Text(key);
    out_.push_back(':');
    Value(value);
  }

 private:
  template <class T>
  void Value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      out_.append(buf, r.ptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
      Text(v);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      out_.push_back('[');
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out_.push_back(',');
        Text(v[i]);
      }
      out_.push_back(']');
    } else {
      out_ += Dump(nlohmann::ordered_json(v));
    }
  }

  void Text(std::string_view s) {
    for (unsigned char c : s)
      if (c >= 0x80) {
        out_ += Dump(nlohmann::ordered_json(std::string(s)));
        return;
      }
    out_.push_back('"');
    std::size_t plain = 0;  // start of the run of characters written as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(s.data() + plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\t': out_ += "\\t"; break;
        case '\n': out_ += "\\n"; break;
        case '\f': out_ += "\\f"; break;
        case '\r': out_ += "\\r"; break;
        default: {
          static const char* hex = "0123456789abcdef";
          const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
          out_.append(u, 6);
        }
      }
    }
    out_.append(s.data() + plain, s.size() - plain);
    out_.push_back('"');
  }

  std::string& out_;
  bool first_ = true;
};

// The members of a record (its Members(visitor) lists them once) as an ordered_json, or as text.
struct OrderedJsonMembers {
  nlohmann::ordered_json& j;
  template <class T>
  void operator()(const char* key, const T& value) {
    j[key] = value;
  }
};

template <class R>
nlohmann::ordered_json OrderedJsonOf(const R& record) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  OrderedJsonMembers members{j};
  record.Members(members);
  return j;
}

template <class R>
void WriteJsonOf(const R& record, std::string& out) {
  JsonText text(out);
  record.Members(text);
  text.End();
}

}  // namespace OrvoSDK::DataModels::detail
