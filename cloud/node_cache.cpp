/*
 * Keeps a listened node's direct children in children_ and turns each put or patch event into
 * Added, Changed or Removed changes, one per child. apply sends a put of the whole node to
 * putRoot, which diffs the new children against the copy and marks the copy complete. Deeper puts
 * and each patch entry go through setBelow, which rewrites one child through setInside. apply
 * reads each affected child before writing and again afterwards, so several writes to one child
 * still report a single change.
 */
#include "cloud/node_cache.h"

#include <QCborMap>

namespace quillet::cloud {
namespace {

// Null, undefined and an empty map all count as no value, so writing any of them deletes the node.
bool isEmptyValue(const QCborValue& value) {
  return value.isNull() || value.isUndefined() || (value.isMap() && value.toMap().isEmpty());
}

// Writes data at path[from...] inside node; a null removes, and maps left
// empty vanish, as the database keeps no empty nodes.
QCborValue setInside(const QCborValue& node, const QStringList& path, qsizetype from,
                     const QCborValue& data) {
  // At the end of the path the data itself is the new value, and an empty map is turned into null
  // so it is never stored.
  if (from == path.size()) return isEmptyValue(data) ? QCborValue(nullptr) : data;
  QCborMap map = node.isMap() ? node.toMap() : QCborMap();
  const QString& key = path[from];
  // Example: path ["a","b","c"] from 1 with data null removes c inside b; if b is then empty this
  // returns null and b is dropped from the map too.
  const QCborValue child = setInside(map.value(key), path, from + 1, data);
  if (isEmptyValue(child)) {
    map.remove(key);
  } else {
    map[key] = child;
  }
  return map.isEmpty() ? QCborValue(nullptr) : QCborValue(map);
}

}  // namespace

std::vector<ChildChange> NodeCache::apply(const DatabaseEvent& event) {
  std::vector<ChildChange> changes;
  if (event.kind == DatabaseEvent::Kind::Put) {
    if (event.path.isEmpty()) return putRoot(event.data);
    const QString& key = event.path.first();
    const QCborValue before = children_.value(key, QCborValue(nullptr));
    setBelow(event.path, event.data);
    const QCborValue after = children_.value(key, QCborValue(nullptr));
    if (before.isNull() && !after.isNull()) {
      changes.push_back({ChildChange::Type::Added, key, after});
    } else if (!before.isNull() && after.isNull()) {
      changes.push_back({ChildChange::Type::Removed, key, before});
    } else if (before != after) {
      changes.push_back({ChildChange::Type::Changed, key, after});
    }
    return changes;
  }
  // Kinds other than Put and Patch give no changes. A patch whose data is not a map reads as an
  // empty map below and changes nothing.
  if (event.kind != DatabaseEvent::Kind::Patch) return changes;

  // A patch of the whole node names children; a deeper patch touches one.
  const QCborMap patch = event.data.toMap();
  // before holds each touched child's value at its first touch, and touched keeps their order, so
  // a patch writing "x/y" and "x/z" reports child x once.
  QHash<QString, QCborValue> before;
  QStringList touched;
  for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) {
    QStringList path = event.path;
    // Patch keys are paths relative to event.path: with event.path ["a"] and key "b/c" the write
    // goes to a/b/c.
    path += splitPath(it.key().toString());
    if (path.isEmpty()) continue;  // an empty key names nothing
    const QString& key = path.first();
    if (!before.contains(key)) {
      before.insert(key, children_.value(key, QCborValue(nullptr)));
      touched.append(key);
    }
    setBelow(path, it.value());
  }
  for (const QString& key : touched) {
    const QCborValue& old = before[key];
    const QCborValue now = children_.value(key, QCborValue(nullptr));
    if (old.isNull() && !now.isNull()) {
      changes.push_back({ChildChange::Type::Added, key, now});
    } else if (!old.isNull() && now.isNull()) {
      changes.push_back({ChildChange::Type::Removed, key, old});
    } else if (old != now) {
      changes.push_back({ChildChange::Type::Changed, key, now});
    }
  }
  return changes;
}

std::vector<ChildChange> NodeCache::putRoot(const QCborValue& data) {
  std::vector<ChildChange> changes;
  QHash<QString, QCborValue> next;
  if (data.isMap()) {
    const QCborMap map = data.toMap();
    next.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
      const QCborValue value = it.value();
      if (isEmptyValue(value)) continue;
      const QString key = it.key().toString();
      auto old = children_.constFind(key);
      if (old == children_.constEnd()) {
        changes.push_back({ChildChange::Type::Added, key, value});
      } else if (old.value() != value) {
        changes.push_back({ChildChange::Type::Changed, key, value});
      }
      next.insert(key, value);
    }
  }
  // A primitive or null node has no children: every old one is gone.
  for (auto it = children_.constBegin(); it != children_.constEnd(); ++it)
    if (!next.contains(it.key()))
      changes.push_back({ChildChange::Type::Removed, it.key(), it.value()});
  // complete_ is set only here, so puts and patches below the root that arrive before the first
  // whole-node put leave the copy incomplete.
  children_ = std::move(next);
  complete_ = true;
  return changes;
}

void NodeCache::setBelow(const QStringList& path, const QCborValue& data) {
  const QString& key = path.first();
  const QCborValue child = setInside(children_.value(key, QCborValue(nullptr)), path, 1, data);
  // setInside yields null when the child ended up empty, and the child is then dropped from the
  // hash instead of being kept as null.
  if (child.isNull()) {
    children_.remove(key);
  } else {
    children_.insert(key, child);
  }
}

std::vector<DataSnapshot> NodeCache::children() const {
  std::vector<DataSnapshot> result;
  result.reserve(children_.size());
  for (auto it = children_.constBegin(); it != children_.constEnd(); ++it)
    result.emplace_back(it.key(), it.value());
  return result;
}

}  // namespace quillet::cloud
