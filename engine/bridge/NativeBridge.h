#pragma once
// The native side of the game, emulated on desktop: named "Java" classes with static methods,
// objects with methods called by name, and messages back to scene objects by method name, delivered
// on the main thread in the frame's network stage (as a phone's native side would post them).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class NativeObject;

using NativeValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::shared_ptr<NativeObject>>;
using NativeArgs = std::vector<NativeValue>;

// A call's answer, or the native error's full text.
struct NativeResult {
  NativeValue value;
  std::string error;
  bool ok() const { return error.empty(); }
  static NativeResult Error(std::string text) { return {std::monostate{}, std::move(text)}; }
};

class NativeObject {
 public:
  using Method = std::function<NativeResult(const NativeArgs&)>;
  explicit NativeObject(std::string className) : className_(std::move(className)) {}
  virtual ~NativeObject() = default;
  const std::string& className() const { return className_; }

  NativeResult Call(std::string_view method, const NativeArgs& args = {});
  // A text result, or "" with the error logged.
  std::string CallString(std::string_view method, const NativeArgs& args = {});

 protected:
  void Define(std::string name, Method method) { methods_[std::move(name)] = std::move(method); }

 private:
  std::string className_;
  std::map<std::string, Method, std::less<>> methods_;
};

class NativeClass {
 public:
  using StaticMethod = std::function<NativeResult(const NativeArgs&)>;
  static void Register(const std::string& className, const std::string& method, StaticMethod fn);

  explicit NativeClass(std::string className) : className_(std::move(className)) {}
  NativeResult CallStatic(std::string_view method, const NativeArgs& args = {}) const;

 private:
  std::string className_;
};

// Implemented by components that take messages from the native side.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  // True when the component has a method of that name.
  virtual bool OnNativeMessage(std::string_view method, const std::string& text) = 0;
};

class NativeBridge {
 public:
  // The activity object the native classes are created with.
  static std::shared_ptr<NativeObject> CurrentActivity();
  // Queues a message for the first active object of that name; safe from any thread.
  static void SendMessage(std::string objectName, std::string method, std::string text);
  // Delivers what is queued (the network stage does this every frame).
  static void DeliverMessages();
  static std::size_t PendingMessages();
  static void Reset_();
};

// Argument checks for emulated methods: "FetchAdId" takes (), "OrvoPost" takes (s, s, s, s, i, l).
bool NativeArgsMatch(const NativeArgs& args, std::string_view signature);

}  // namespace engine
