/*
 * Emulates calls in both directions between the game and a native side. Calls by name look up a
 * function in a table, per object or per class, and report a missing one as an error result.
 * Messages the other way wait in a queue until the network stage hands them to the components of
 * the named object. The stage is added with the first message, and Reset_ removes it along with
 * the queue and the classes.
 */
#include "engine/bridge/NativeBridge.h"

#include <deque>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct Message {
  std::string object, method, text;
};

struct Bridge {
  std::map<std::string, std::map<std::string, NativeClass::StaticMethod, std::less<>>, std::less<>> classes;
  std::mutex mutex;  // the only shared state a native thread could touch
  std::deque<Message> queue;
  // Below 0 while no delivery stage is registered.
  int stageId = -1;
  // Stays true through Reset_, so the reset hook is added only once.
  bool hooked = false;
};

Bridge& B() {
  static Bridge b;
  return b;
}

void EnsureResetHook() {
  auto& b = B();
  if (b.hooked) return;
  b.hooked = true;
  Engine::AddResetHook([] { NativeBridge::Reset_(); });
}

void EnsureStage() {
  auto& b = B();
  EnsureResetHook();
  if (b.stageId < 0) b.stageId = Engine::AddStage(FrameStage::Network, [] { NativeBridge::DeliverMessages(); });
}

}  // namespace

NativeResult NativeObject::Call(std::string_view method, const NativeArgs& args) {
  auto it = methods_.find(method);
  if (it == methods_.end())
    return NativeResult::Error("java.lang.NoSuchMethodError: no method \"" + std::string(method) + "\" in " + className_);
  return it->second(args);
}

std::string NativeObject::CallString(std::string_view method, const NativeArgs& args) {
  NativeResult r = Call(method, args);
  if (!r.ok()) {
    Debug::LogError(r.error);
    return "";
  }
  // A successful result that is not text also gives "", but without a log entry.
  if (auto* s = std::get_if<std::string>(&r.value)) return *s;
  return "";
}

void NativeClass::Register(const std::string& className, const std::string& method, StaticMethod fn) {
  EnsureResetHook();
  // Creates the class entry on first use; registering the same method again replaces its function.
  B().classes[className][method] = std::move(fn);
}

NativeResult NativeClass::CallStatic(std::string_view method, const NativeArgs& args) const {
  auto& classes = B().classes;
  auto c = classes.find(className_);
  if (c == classes.end()) return NativeResult::Error("java.lang.ClassNotFoundException: " + className_);
  auto m = c->second.find(method);
  if (m == c->second.end())
    return NativeResult::Error("java.lang.NoSuchMethodError: no static method \"" + std::string(method) + "\" in " + className_);
  return m->second(args);
}

std::shared_ptr<NativeObject> NativeBridge::CurrentActivity() {
  // One object shared by all callers, which Reset_ does not touch.
  static auto activity = std::make_shared<NativeObject>("com.quarn.shelfsort.MainActivity");
  return activity;
}

void NativeBridge::SendMessage(std::string objectName, std::string method, std::string text) {
  auto& b = B();
  {
    std::lock_guard lock(b.mutex);
    b.queue.push_back({std::move(objectName), std::move(method), std::move(text)});
  }
  EnsureStage();
}

void NativeBridge::DeliverMessages() {
  auto& b = B();
  std::deque<Message> batch;
  {
    std::lock_guard lock(b.mutex);
    // Takes the whole queue and releases the lock before delivery. A receiver may call
    // SendMessage, which locks the same non-recursive mutex; its message then waits for the next
    // delivery.
    batch.swap(b.queue);
  }
  for (auto& m : batch) {
    // Looked up per message, so changes made by an earlier message in the batch count.
    GameObject* go = GameObject::Find(m.object);
    if (!go) {
      Debug::LogWarning("SendMessage " + m.method + ": no active object named " + m.object);
      continue;
    }
    bool handled = false;
    // Iterates over a copy, because a receiver may add or remove components; those destroyed by an
    // earlier receiver are skipped.
    for (Component* c : std::vector<Component*>(go->Components_())) {
      if (c->IsDestroyed()) continue;
      // The call stands left of the `||`, so every receiver gets the message even after one has
      // handled it.
      if (auto* receiver = dynamic_cast<NativeMessageReceiver*>(c))
        handled = receiver->OnNativeMessage(m.method, m.text) || handled;
    }
    if (!handled) Debug::LogWarning("SendMessage " + m.method + " has no receiver!");
  }
}

std::size_t NativeBridge::PendingMessages() {
  auto& b = B();
  std::lock_guard lock(b.mutex);
  return b.queue.size();
}

void NativeBridge::Reset_() {
  auto& b = B();
  {
    std::lock_guard lock(b.mutex);
    b.queue.clear();
  }
  b.classes.clear();  // whoever brings a class registers it again as it starts
  if (b.stageId >= 0) {
    Engine::RemoveStage(b.stageId);
    // Lets the next SendMessage add the stage again.
    b.stageId = -1;
  }
}

// One letter per argument, with no conversion between types: "il" accepts an int32_t followed by
// an int64_t, but not two int32_t. An empty value matches no letter.
bool NativeArgsMatch(const NativeArgs& args, std::string_view signature) {
  if (args.size() != signature.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const NativeValue& v = args[i];
    switch (signature[i]) {
      case 's': if (!std::holds_alternative<std::string>(v)) return false; break;
      case 'i': if (!std::holds_alternative<int32_t>(v)) return false; break;
      case 'l': if (!std::holds_alternative<int64_t>(v)) return false; break;
      case 'b': if (!std::holds_alternative<bool>(v)) return false; break;
      case 'd': if (!std::holds_alternative<double>(v)) return false; break;
      case 'o': if (!std::holds_alternative<std::shared_ptr<NativeObject>>(v)) return false; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace engine
