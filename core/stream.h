// Stream<T>: a sequence of values delivered over time (a live list, the
// signed-in user, child events of a cloud node...).
//
// listen() starts delivery to one listener and gives a Subscription; the
// listener is called on the event-loop thread until the subscription is
// cancelled or destroyed. A Stream made from a subscribe function is "cold":
// every listen() starts its own source (a live query, say). StreamController
// is the "hot" kind: one source, many listeners.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillet {

// Ends a listener's delivery when cancelled or destroyed. Move-only.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <typename T>
class Stream {
 public:
  using DataHandler = std::function<void(const T&)>;
  using ErrorHandler = std::function<void(std::exception_ptr)>;
  using SubscribeFunction = std::function<Subscription(DataHandler, ErrorHandler)>;

  Stream() = default;
  explicit Stream(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

  [[nodiscard]] Subscription listen(DataHandler onData, ErrorHandler onError = {}) const {
    if (!subscribe_) return {};
    return subscribe_(std::move(onData), std::move(onError));
  }

 private:
  SubscribeFunction subscribe_;
};

// A broadcast source: values added here reach every current listener, in the
// order they subscribed. Listeners may subscribe or cancel during delivery; a
// listener cancelled during delivery gets nothing more, one added during
// delivery gets only later values.
template <typename T>
class StreamController {
  struct Listener {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    bool active = true;
  };
  using Listeners = std::vector<std::shared_ptr<Listener>>;

 public:
  StreamController() : listeners_(std::make_shared<Listeners>()) {}

  Stream<T> stream() const {
    std::weak_ptr<Listeners> weak = listeners_;
    return Stream<T>([weak](auto onData, auto onError) {
      auto listeners = weak.lock();
      if (!listeners) return Subscription();
      auto listener = std::make_shared<Listener>(Listener{std::move(onData), std::move(onError)});
      listeners->push_back(listener);
      return Subscription([weak, listener]() {
        listener->active = false;
        if (auto list = weak.lock()) std::erase(*list, listener);
      });
    });
  }

  void add(const T& value) const {
    for (const auto& listener : snapshot())
      if (listener->active) listener->onData(value);
  }

  void addError(std::exception_ptr error) const {
    for (const auto& listener : snapshot())
      if (listener->active && listener->onError) listener->onError(error);
  }

  bool hasListeners() const { return !listeners_->empty(); }

 private:
  Listeners snapshot() const { return *listeners_; }
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace quillet
