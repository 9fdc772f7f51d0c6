// The local copy of a listened node, kept up to date from the database's
// event stream, and the child events that each event of the stream means.
//
// Only the node's direct children matter for child events, so the copy keeps
// them in a hash by key: applying the first event of a node with thousands of
// children, or diffing it against the copy after a reconnect, stays linear.
#pragma once

#include <QCborValue>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include "cloud/database.h"
#include "cloud/event_stream_parser.h"

namespace quillet::cloud {

struct ChildChange {
  enum class Type { Added, Changed, Removed };
  Type type;
  QString key;
  QCborValue value;  // the new value; for a removed child its last value
};

class NodeCache {
 public:
  // True once a put of the whole node arrived: the copy is the server's.
  bool isComplete() const { return complete_; }

  // Applies a put or patch event and yields what changed among the direct
  // children, at most one change per child. A put of the whole node is
  // compared with the copy, so after a reconnect only real differences come
  // out. Other kinds of events change nothing.
  std::vector<ChildChange> apply(const DatabaseEvent& event);

  // The direct children now, unordered.
  std::vector<DataSnapshot> children() const;
  qsizetype childCount() const { return children_.size(); }

 private:
  std::vector<ChildChange> putRoot(const QCborValue& data);
  // Sets the value at path (at least one segment) without reporting.
  void setBelow(const QStringList& path, const QCborValue& data);

  QHash<QString, QCborValue> children_;
  bool complete_ = false;
};

}  // namespace quillet::cloud
