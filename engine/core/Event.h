#pragma once
// Static and per-object events: handlers run at once, in the order they were added, over the list as
// it stood when the raise began (a copy-on-write list, so a raise never allocates).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

namespace detail {
struct EventCore {
  virtual ~EventCore() = default;
  virtual void Remove(EventToken token) = 0;
};
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : core_(std::make_shared<Core>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  EventToken Add(Handler handler) {
    auto next = std::make_shared<List>(*core_->list);
    EventToken token = ++core_->lastToken;
    next->push_back({token, std::move(handler)});
    core_->list = std::move(next);
    return token;
  }
  void Remove(EventToken token) { core_->Remove(token); }
  void Clear() { core_->list = std::make_shared<List>(); }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot = core_->list;
    for (const auto& entry : *snapshot) entry.handler(args...);
  }
  bool HasSubscribers() const { return !core_->list->empty(); }
  std::size_t Count() const { return core_->list->size(); }

  // For subscriptions that must notice the event's end.
  std::weak_ptr<detail::EventCore> Core_() const { return core_; }

 private:
  struct Entry {
    EventToken token;
    Handler handler;
  };
  using List = std::vector<Entry>;
  struct Core : detail::EventCore {
    std::shared_ptr<const List> list = std::make_shared<List>();
    EventToken lastToken = 0;
    void Remove(EventToken token) override {
      for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].token == token) {
          auto next = std::make_shared<List>(*list);
          next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
          list = std::move(next);
          return;
        }
      }
    }
  };
  std::shared_ptr<Core> core_;
};

// A set of subscriptions removed together: a component fills it in OnEnable and clears it in OnDisable.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() { Clear(); }

  template <class... Args, class F>
  void Add(Event<Args...>& event, F&& handler) {
    entries_.push_back({event.Core_(), event.Add(std::forward<F>(handler))});
  }
  void Clear() {
    for (auto& e : entries_)
      if (auto core = e.core.lock()) core->Remove(e.token);
    entries_.clear();
  }
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::weak_ptr<detail::EventCore> core;
    EventToken token;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
