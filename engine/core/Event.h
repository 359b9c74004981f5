#pragma once
// Static and per-object events: handlers run at once, in the order they were added, over the list as
// it stood when the raise began (a copy-on-write list, so a raise never allocates; outside a raise
// the list is changed in place, so subscribing and unsubscribing reuse its storage).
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
    EventToken token = ++core_->lastToken;
    core_->Writable().push_back({token, std::move(handler)});
    return token;
  }
  void Remove(EventToken token) { core_->Remove(token); }
  void Clear() {
    if (core_->list.use_count() == 1) core_->list->clear();
    else core_->list = std::make_shared<List>();
  }

  void Raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = core_->list;
    for (const auto& entry : *snapshot) entry.handler(args...);
  }
  // Like Raise, but a handler that throws does not keep the others from running: `onThrow(token)` is
  // called inside the catch (std::current_exception() is the throw). Handlers for which
  // `skip(token)` is true are left out.
  template <class Skip, class OnThrow>
  void RaiseGuarded(Skip&& skip, OnThrow&& onThrow, Args... args) const {
    const std::shared_ptr<const List> snapshot = core_->list;
    for (const auto& entry : *snapshot) {
      if (skip(entry.token)) continue;
      try {
        entry.handler(args...);
      } catch (...) {
        onThrow(entry.token);
      }
    }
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
    // Shared with the raises in progress, which each hold it as their snapshot.
    std::shared_ptr<List> list = std::make_shared<List>();
    EventToken lastToken = 0;
    // The list to change: itself when no raise holds it, else a copy that the next raise will see.
    List& Writable() {
      if (list.use_count() != 1) list = std::make_shared<List>(*list);
      return *list;
    }
    void Remove(EventToken token) override {
      for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].token == token) {
          List& l = Writable();
          l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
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
