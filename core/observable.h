// Observable<T>: a value that tells its listeners when it changes.
//
// set() with the value it already holds notifies nobody; otherwise every
// listener is called with the new value, on the caller's thread.
#pragma once

#include <utility>

#include "core/stream.h"

namespace quillet {

template <typename T>
class Observable {
 public:
  explicit Observable(T initial = T()) : value_(std::move(initial)) {}

  const T& value() const { return value_; }

  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    changes_.add(value_);
  }

  // Later changes of the value (not the current one).
  Stream<T> changes() const { return changes_.stream(); }

 private:
  T value_;
  StreamController<T> changes_;
};

}  // namespace quillet
