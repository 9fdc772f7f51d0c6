// The realtime database of the cloud app (Firebase Realtime Database over REST).
//
// Values are QCborValue: null, booleans, integers, doubles, texts and maps
// (QCborMap keeps the order of its keys; arrays arrive as maps with the keys
// "0", "1", ...). A node that does not exist has the value null (undefined
// QCborValue counts as null too).
#pragma once

#include <QCborValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/stream.h"
#include "core/task.h"

namespace quillet::cloud {

class DatabaseClient;  // the implementation behind the references

// The value of a node at one moment.
class DataSnapshot {
 public:
  DataSnapshot() = default;
  DataSnapshot(QString key, QCborValue value) : key_(std::move(key)), value_(std::move(value)) {}
  // The node's name (the last segment of its path).
  const QString& key() const { return key_; }
  const QCborValue& value() const { return value_; }
  bool exists() const { return !value_.isNull() && !value_.isUndefined(); }

 private:
  QString key_;
  QCborValue value_;
};

// What a transaction handler decides for the value it was shown.
class TransactionDecision {
 public:
  static TransactionDecision abort() { return TransactionDecision(); }
  static TransactionDecision set(QCborValue value) { return TransactionDecision(std::move(value)); }
  bool isAbort() const { return !value_.has_value(); }
  const QCborValue& value() const { return *value_; }

 private:
  TransactionDecision() = default;
  explicit TransactionDecision(QCborValue value) : value_(std::move(value)) {}
  std::optional<QCborValue> value_;
};

struct TransactionResult {
  bool committed = false;  // false when the handler aborted
  DataSnapshot snapshot;   // the node's value at the end
};

class Query {
 public:
  // Path from the root, without leading or trailing slash ("users/u1/latest").
  const QString& path() const { return path_; }
  // "<databaseURL>/<path>", as the vendor's clients print a reference.
  QString toString() const;

  // The same location, with child-added events ordered by the value of the
  // given child (null < false < true < numbers < texts < maps; ties by key).
  Query orderByChild(const QString& child) const;

  // Reads the node once.
  quillet::Task<DataSnapshot> get() const;

  // Child events of the node. Every existing child is reported as added first
  // (in the query's order), then every change as it happens. Listeners of one
  // location share one server stream; cancelling the subscription stops
  // delivery. Failures (permission denied, the stream cancelled by the
  // server) go to the error handler; the listener stays subscribed.
  // A stream that drops is opened again after a back-off, and listeners then
  // hear exactly what changed meanwhile. A garbled stream ("invalid-response")
  // or a server error ("unavailable") is reported and the stream opened anew;
  // a refusal ("permission-denied") closes it until the signed-in user
  // changes.
  quillet::Stream<DataSnapshot> onChildAdded() const;
  quillet::Stream<DataSnapshot> onChildChanged() const;
  // The removed child's last value.
  quillet::Stream<DataSnapshot> onChildRemoved() const;

 protected:
  Query(std::shared_ptr<DatabaseClient> client, QString path, QString orderByChild = {});
  std::shared_ptr<DatabaseClient> client_;
  QString path_;
  QString orderByChild_;
};

class DatabaseReference : public Query {
 public:
  DatabaseReference(std::shared_ptr<DatabaseClient> client, QString path);

  // The node's name; empty for the root.
  QString key() const;
  DatabaseReference child(const QString& relativePath) const;

  // Writes the node. Writes go to the server one at a time, in the order
  // they were made. The Task completes when the server has confirmed the
  // write, and fails with the server's refusal ("permission-denied",
  // "invalid-argument": a key with . $ # [ ] or a control character).
  // Without persistence a failed try (no connection, "unavailable", a
  // garbled reply) fails the Task too. With persistence the write is kept on
  // disk and tried again until the server takes or refuses it, so the Task
  // stays pending while the server cannot be reached; a write still queued
  // when the program ends is sent after the next start (its Task ends with
  // "cancelled" when the app goes away).
  quillet::Task<void> set(QCborValue value) const;
  quillet::Task<void> remove() const;

  // Reads the node (with its ETag), asks the handler, writes its value only if
  // the node did not change meanwhile, and asks again with the newer value
  // when it did (at most 25 times, then "max-retries"). With applyLocally
  // false no listener sees the tentative values. (Listeners of this kit hear
  // only what the server's stream reports, so they never see a tentative
  // value either way.) Needs the server: fails when it cannot be reached.
  quillet::Task<TransactionResult> runTransaction(
      std::function<TransactionDecision(const QCborValue& current)> handler,
      bool applyLocally = true) const;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual DatabaseReference ref(const QString& path = {}) = 0;
  // Keep writes made while the server cannot be reached in a queue on disk and
  // send them in order later, also after a restart. Call before any other use.
  // The queue is a small SQLite file in the app's data folder; when it cannot
  // be opened, writes still work, only not across a restart.
  virtual void setPersistenceEnabled(bool enabled) = 0;
};

}  // namespace quillet::cloud
