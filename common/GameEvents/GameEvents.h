#pragma once
// Event channels: settings assets that any code may raise with a value; listener components that name
// a channel forward the value to a designer-wired response.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace QuarnLoft::GameEvents::Scripts {

namespace DataType {
struct Void {};
}  // namespace DataType

namespace Listeners::Interface {
template <class T>
class IGameEventListener {
 public:
  virtual ~IGameEventListener() = default;
  virtual void OnEventRaised(T item) = 0;
};
}  // namespace Listeners::Interface

namespace Events::Base {
template <class T>
class BaseGameEvent {
 public:
  BaseGameEvent() = default;
  // A copy is a channel of its own: listeners registered with the original stay there.
  BaseGameEvent(const BaseGameEvent&) {}
  BaseGameEvent& operator=(const BaseGameEvent&) { return *this; }
  virtual ~BaseGameEvent() = default;

  // Last registered first, over the list as it stood when the raise began: a listener that leaves
  // during the raise (itself, one already called or one still to come) is not called after it left,
  // and none is called twice.
  void Raise(T item) {
    const auto snapshot = _eventListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
      if (std::find(_eventListeners.begin(), _eventListeners.end(), *it) != _eventListeners.end())
        (*it)->OnEventRaised(item);
  }
  void RegisterListener(Listeners::Interface::IGameEventListener<T>* listener) {
    if (std::find(_eventListeners.begin(), _eventListeners.end(), listener) == _eventListeners.end())
      _eventListeners.push_back(listener);
  }
  void UnregisterListener(Listeners::Interface::IGameEventListener<T>* listener) {
    auto it = std::find(_eventListeners.begin(), _eventListeners.end(), listener);
    if (it != _eventListeners.end()) _eventListeners.erase(it);
  }
  std::size_t ListenerCount() const { return _eventListeners.size(); }
  // Reads expired once the channel is gone, so a listener never reaches into a freed channel.
  std::weak_ptr<const void> Alive_() const { return alive_; }

 protected:
  std::vector<Listeners::Interface::IGameEventListener<T>*> _eventListeners;

 private:
  std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};
}  // namespace Events::Base

namespace Events {
class FloatEvent : public Base::BaseGameEvent<float> {};
class IntEvent : public Base::BaseGameEvent<int> {};
class StringEvent : public Base::BaseGameEvent<std::string> {};
class TransformEvent : public Base::BaseGameEvent<engine::Transform*> {};
class Vector3Event : public Base::BaseGameEvent<glm::vec3> {};
class VoidEvent : public Base::BaseGameEvent<DataType::Void> {
 public:
  using BaseGameEvent::Raise;
  void Raise() { Raise(DataType::Void{}); }
};
}  // namespace Events

namespace Responses {
// A designer-wired list of callbacks taking one argument.
template <class T>
class Response {
 public:
  void AddListener(std::function<void(T)> call) { calls_.push_back(std::move(call)); }
  void RemoveAllListeners() { calls_.clear(); }
  void Invoke(T item) const {
    for (const auto& c : calls_)
      if (c) c(item);
  }
  std::size_t Count() const { return calls_.size(); }

 private:
  std::vector<std::function<void(T)>> calls_;
};
class FloatResponse : public Response<float> {};
class IntResponse : public Response<int> {};
class StringResponse : public Response<std::string> {};
class TransformResponse : public Response<engine::Transform*> {};
class Vector3Response : public Response<glm::vec3> {};
class VoidResponse : public Response<DataType::Void> {};
}  // namespace Responses

namespace Listeners::Base {
template <class T, class E, class UER>
class BaseGameEventListener : public engine::Component, public Interface::IGameEventListener<T> {
 public:
  E* gameEvent = nullptr;
  std::optional<UER> eventResponse;

  E* GameEvent() const { return gameEvent; }
  // While enabled, the registration stays with the channel it was made on.
  void SetGameEvent(E* e) { gameEvent = e; }
  UER* OnEventResponse() { return eventResponse ? &*eventResponse : nullptr; }

  void OnEnable() override {
    if (!gameEvent) return;
    gameEvent->RegisterListener(this);
    registeredWith_ = gameEvent;
    channelAlive_ = gameEvent->Alive_();
  }
  void OnDisable() override {
    // Leave the channel we joined, even if GameEvent was changed meanwhile: a channel must never
    // keep a listener that is gone. A channel freed first has nothing left to leave.
    if (registeredWith_ && !channelAlive_.expired()) registeredWith_->UnregisterListener(this);
    registeredWith_ = nullptr;
    channelAlive_.reset();
  }
  void OnEventRaised(T item) override {
    if (eventResponse) eventResponse->Invoke(item);
  }

 private:
  E* registeredWith_ = nullptr;
  std::weak_ptr<const void> channelAlive_;
};
}  // namespace Listeners::Base

namespace Listeners {
class FloatListener : public Base::BaseGameEventListener<float, Events::FloatEvent, Responses::FloatResponse> {};
class IntListener : public Base::BaseGameEventListener<int, Events::IntEvent, Responses::IntResponse> {};
class StringListener : public Base::BaseGameEventListener<std::string, Events::StringEvent, Responses::StringResponse> {};
class TransformListener
    : public Base::BaseGameEventListener<engine::Transform*, Events::TransformEvent, Responses::TransformResponse> {};
class Vector3Listener : public Base::BaseGameEventListener<glm::vec3, Events::Vector3Event, Responses::Vector3Response> {};
class VoidListener : public Base::BaseGameEventListener<DataType::Void, Events::VoidEvent, Responses::VoidResponse> {};
}  // namespace Listeners

}  // namespace QuarnLoft::GameEvents::Scripts

// The values of an enumeration in declaration order. By default an enumeration whose values run
// from 0 to a final `Count`; specialise for others.
template <class TEnum>
struct EnumValues {
  static std::vector<TEnum> Get() {
    std::vector<TEnum> v;
    for (int i = 0; i < static_cast<int>(TEnum::Count); ++i) v.push_back(static_cast<TEnum>(i));
    return v;
  }
};

template <class T, class TEnum>
struct EnumDataContainer {
  std::vector<T> content;
  TEnum enumType{};

  T& operator[](int i) { return content.at(static_cast<std::size_t>(i)); }
  const T& operator[](int i) const { return content.at(static_cast<std::size_t>(i)); }
  int Length() const { return static_cast<int>(content.size()); }
  // Throws std::out_of_range outside the enumeration.
  static TEnum GetEnumType(int index) {
    auto values = EnumValues<TEnum>::Get();
    if (index < 0 || index >= static_cast<int>(values.size())) throw std::out_of_range("enum index out of range");
    return values[static_cast<std::size_t>(index)];
  }
};
