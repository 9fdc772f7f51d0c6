// One event stream of the database for one location, shared by every
// listener of that location.
//
// It keeps the local copy of the node (NodeCache) and turns each event into
// child events for its listeners. A stream that drops (or never opens) is
// opened again after a back-off that doubles from 250 ms to 10 s; the first
// put of the new stream is compared with the copy, so listeners hear exactly
// what changed meanwhile. auth_revoked refreshes the ID token and reconnects
// at once. cancel, and a refusal that a fresh token does not cure (401, 403),
// go to the listeners' error handlers and the stream stays closed until the
// signed-in user changes. A garbled event or reply (not JSON, a wrong content
// type, a 5xx) goes to the error handlers too and the stream is opened anew.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>
#include <vector>

#include "cloud/errors.h"
#include "cloud/event_stream_parser.h"
#include "cloud/node_cache.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet::cloud {

class DatabaseClient;

class ListenConnection : public QObject, public std::enable_shared_from_this<ListenConnection> {
 public:
  using DataHandler = quillet::Stream<DataSnapshot>::DataHandler;
  using ErrorHandler = quillet::Stream<DataSnapshot>::ErrorHandler;

  // client must outlive the connection or call stop() first.
  ListenConnection(DatabaseClient* client, QString path);
  ~ListenConnection() override;

  void start();
  // Closes the stream for good; the connection never calls the client again.
  void stop();
  // Opens the stream anew at once (the signed-in user changed).
  void restart();

  // Adds a listener of one kind of child event. An added-child listener
  // that joins a stream whose copy is complete hears every existing child
  // in a later turn of the event loop.
  int addListener(ChildChange::Type type, const QString& orderBy, DataHandler onData,
                  ErrorHandler onError);
  void removeListener(int id);
  bool hasListeners() const { return !listeners_.empty(); }

 private:
  struct Listener {
    int id;
    ChildChange::Type type;
    QStringList orderBy;
    DataHandler onData;
    ErrorHandler onError;
    bool active = true;
    bool needsExisting = false;  // joined late: owed the existing children
  };

  quillet::Task<void> connect(quint64 attempt);
  void open(const QString& token);
  void readAvailable();
  void replyFinished();
  bool handle(const DatabaseEvent& event);  // false when the stream was closed
  void dropReply();
  void reconnect(bool now);
  // Reports the error and closes the stream until restart().
  void park(const CloudError& error);
  void report(const CloudError& error);
  void dispatch(const std::vector<ChildChange>& changes);
  void deliverExisting(Listener& listener);

  DatabaseClient* client_;
  QString path_;
  NodeCache cache_;
  EventStreamParser parser_;
  std::unique_ptr<QNetworkAccessManager> manager_;
  QPointer<QNetworkReply> reply_;
  QTimer retryTimer_;
  QTimer idleTimer_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  int nextListenerId_ = 1;
  int backoffMs_;
  quint64 attempt_ = 0;
  bool stopped_ = false;
  std::exception_ptr parked_;  // why the stream is closed until restart()
  bool forceRefresh_ = false;  // the next connect refreshes the ID token first
  bool refreshedFor401_ = false;
  bool sentToken_ = false;
  bool checkedHeaders_ = false;
};

}  // namespace quillet::cloud
