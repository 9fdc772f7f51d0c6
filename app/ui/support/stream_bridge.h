// From the core's Stream and Observable to Qt objects.
//
// listenWhileAlive: a stream listener whose subscription belongs to a QObject
// and ends with it, so no callback reaches a destroyed screen:
//
//   listenWhileAlive(this, folderRepo.foldersStream(),
//                    [this](const QList<Folder>& folders) { ... });
//
// watchWhileAlive: the same for an Observable, called with its current value
// at once and then with every change.
//
// StreamSnapshot<T>: the latest event of a stream as state for a view, in the
// four states a list area shows (nothing attached, waiting for the first
// value, a value, an error), with a changed() signal per event:
//
//   StreamSnapshot<QList<Clip>> clips;           // state: kNone
//   clips.attach(clipReop.clipsStream());        // kWaiting until it emits
//   connect(&clips, &StreamSnapshotBase::changed, view, &View::update);
//   if (clips.hasError()) ... else if (clips.hasValue()) ... clips.value() ...
//
// All of it runs on the event-loop thread.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/observable.h"
#include "core/stream.h"

namespace quillet {

// Holds one subscription as a child of its owner: deleting it (or the owner)
// cancels the subscription.
class SubscriptionHolder : public QObject {
  Q_OBJECT

 public:
  SubscriptionHolder(Subscription subscription, QObject* owner)
      : QObject(owner), subscription_(std::move(subscription)) {}

  void cancel() { subscription_.cancel(); }

 private:
  Subscription subscription_;
};

// Listens to `stream` until `owner` is destroyed or the returned holder is
// deleted, whichever comes first. onError may be empty.
template <typename T>
SubscriptionHolder* listenWhileAlive(QObject* owner, const Stream<T>& stream,
                                     std::type_identity_t<std::function<void(const T&)>> onData,
                                     std::function<void(std::exception_ptr)> onError = {}) {
  return new SubscriptionHolder(stream.listen(std::move(onData), std::move(onError)), owner);
}

// Calls onValue with the observable's value now and after every change, until
// `owner` is destroyed or the returned holder is deleted.
template <typename T>
SubscriptionHolder* watchWhileAlive(QObject* owner, const Observable<T>& observable,
                                    std::type_identity_t<std::function<void(const T&)>> onValue) {
  onValue(observable.value());
  return listenWhileAlive(owner, observable.changes(), std::move(onValue));
}

// The signal side of StreamSnapshot (a class template cannot declare signals).
class StreamSnapshotBase : public QObject {
  Q_OBJECT

 public:
  enum class State {
    kNone,     // no stream attached
    kWaiting,  // attached, nothing delivered yet
    kActive,   // attached, has delivered a value or an error
  };

  using QObject::QObject;

  State state() const { return state_; }
  bool hasError() const { return static_cast<bool>(error_); }
  std::exception_ptr error() const { return error_; }

 Q_SIGNALS:
  // After every attach, detach and delivered event.
  void changed();

 protected:
  State state_ = State::kNone;
  std::exception_ptr error_;
};

template <typename T>
class StreamSnapshot : public StreamSnapshotBase {
 public:
  using StreamSnapshotBase::StreamSnapshotBase;

  // Listens to `stream` from now on (dropping an earlier stream and its last
  // event): state kWaiting until the first event.
  void attach(const Stream<T>& stream) {
    subscription_.cancel();
    reset(State::kWaiting);
    subscription_ = stream.listen(
        [this](const T& value) {
          value_.emplace(value);
          error_ = nullptr;
          state_ = State::kActive;
          Q_EMIT changed();
        },
        [this](std::exception_ptr error) {
          // An error replaces the value until the stream delivers again.
          value_.reset();
          error_ = std::move(error);
          state_ = State::kActive;
          Q_EMIT changed();
        });
  }

  // Stops listening and forgets the last event: state kNone.
  void detach() {
    subscription_.cancel();
    reset(State::kNone);
  }

  bool hasValue() const { return value_.has_value(); }
  // The last value; only while hasValue().
  const T& value() const { return *value_; }

 private:
  void reset(State state) {
    value_.reset();
    error_ = nullptr;
    state_ = state;
    Q_EMIT changed();
  }

  std::optional<T> value_;
  Subscription subscription_;
};

}  // namespace quillet
