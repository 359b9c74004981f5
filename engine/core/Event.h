#pragma once
// Static and per-object events: handlers run at once, in the order they were added, over the list as
// it stood when the raise began. The list is changed in place and no raise allocates: a handler added
// during a raise goes after the entries that raise walks; one removed during a raise is only marked
// (the raises begun before the removal still call it, later ones skip it) and leaves the list, its
// captures released, when the outermost raise of the event ends. Only an addition during a raise that
// finds the list full copies it (the raises in progress keep walking the old one).
#include <cstdint>
#include <functional>
#include <limits>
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
    core_->Append({token, std::move(handler), kLive});
    return token;
  }
  void Remove(EventToken token) { core_->Remove(token); }
  void Clear() { core_->RemoveAll(); }
  // Room for n handlers made now (for objects made before play whose events are subscribed in play).
  void Reserve(std::size_t n) {
    if (core_->depth == 0) core_->list.reserve(n);
  }

  void Raise(Args... args) const {
    const Pass pass(core_);
    for (std::size_t i = 0; i < pass.size; ++i)
      if (pass.entries[i].removedAfter >= pass.number) pass.entries[i].handler(args...);
  }
  // Like Raise, but a handler that throws does not keep the others from running: `onThrow(token)` is
  // called inside the catch (std::current_exception() is the throw). Handlers for which
  // `skip(token)` is true are left out.
  template <class Skip, class OnThrow>
  void RaiseGuarded(Skip&& skip, OnThrow&& onThrow, Args... args) const {
    const Pass pass(core_);
    for (std::size_t i = 0; i < pass.size; ++i) {
      const Entry& entry = pass.entries[i];
      if (entry.removedAfter < pass.number || skip(entry.token)) continue;
      try {
        entry.handler(args...);
      } catch (...) {
        onThrow(entry.token);
      }
    }
  }
  bool HasSubscribers() const { return Count() > 0; }
  std::size_t Count() const { return core_->list.size() - core_->marked; }

  // For subscriptions that must notice the event's end.
  std::weak_ptr<detail::EventCore> Core_() const { return core_; }

 private:
  static constexpr std::uint64_t kLive = std::numeric_limits<std::uint64_t>::max();
  struct Entry {
    EventToken token;
    Handler handler;
    // The number of the last raise begun before the entry was removed (kLive while it is not).
    std::uint64_t removedAfter;
  };
  using List = std::vector<Entry>;
  struct Core : detail::EventCore {
    List list;
    // Lists replaced during a raise, still walked by the raises in progress.
    std::vector<List> retired;
    EventToken lastToken = 0;
    std::uint64_t raises = 0;  // raises begun, ever: each raise's number
    int depth = 0;             // raises in progress
    std::size_t marked = 0;    // entries removed during a raise, still in the list

    void Append(Entry entry) {
      if (depth > 0 && list.size() == list.capacity()) {
        // Growing in place would move the entries a raise is walking (and the handler it is in).
        List bigger;
        bigger.reserve(list.capacity() * 2 + 4);
        bigger.assign(list.begin(), list.end());
        retired.push_back(std::move(list));
        list = std::move(bigger);
      }
      list.push_back(std::move(entry));
    }
    void Remove(EventToken token) override {
      for (std::size_t i = 0; i < list.size(); ++i) {
        Entry& e = list[i];
        if (e.token != token || e.removedAfter != kLive) continue;
        if (depth > 0) {
          e.removedAfter = raises;
          ++marked;
        } else {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
    void RemoveAll() {
      if (depth == 0) {
        list.clear();
        return;
      }
      for (Entry& e : list)
        if (e.removedAfter == kLive) {
          e.removedAfter = raises;
          ++marked;
        }
    }
    // After the outermost raise: the marked entries leave (their captures with them).
    void Settle() {
      if (marked > 0) {
        std::erase_if(list, [](const Entry& e) { return e.removedAfter != kLive; });
        marked = 0;
      }
      retired.clear();
    }
  };
  // One raise: the entries as they stood when it began; the core stays alive until it ends (a handler
  // may destroy the event's owner).
  struct Pass {
    explicit Pass(const std::shared_ptr<Core>& c)
        : core(c), entries(c->list.data()), size(c->list.size()), number(++c->raises) {
      ++c->depth;
    }
    ~Pass() {
      if (--core->depth == 0) core->Settle();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    std::shared_ptr<Core> core;
    const Entry* entries;
    std::size_t size;
    std::uint64_t number;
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
