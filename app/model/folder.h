// Folder: a named, ordered group of clips, shown as a folder tab.
//
// Folders arrive from the cloud; this app renames and deletes them but never
// makes one. Like Clip, a folder is a value: a change is a copy written back
// through the folder store. Its id is at once its cloud id and its local
// record key. Clips name their folder by Clip::folderId(); nothing keeps the
// two consistent, so a clip may name a folder that no longer exists.
#pragma once

#include "app/model/auto_key.h"

#include <QCborMap>
#include <QString>

namespace quillet {

class Folder {
 public:
  // The order of a folder whose map gives none.
  static constexpr qint64 kDefaultOrder = 10000;

  Folder() = default;
  Folder(qint64 id, QString name, qint64 order) : id_(id), name_(std::move(name)), order_(order) {}

  qint64 id() const { return id_; }
  // The tab label; the empty text when unknown.
  const QString& name() const { return name_; }
  // Position of the tab: lower first.
  qint64 order() const { return order_; }

  // {"id", "name", "order"}, in this order.
  QCborMap toMap() const;
  // The JSON text of toMap().
  QString toJson() const;
  // Builds a folder from its map form. "name": a text, or the empty text when
  // null or missing; any other kind throws TypeError naming "name". "id" and
  // "order" by the lenient integer reading (map_reading::readInteger): without
  // a value the id is the automatic-key marker and the order kDefaultOrder.
  static Folder fromMap(const QCborMap& map);
  // The same folder (id and order) under another name.
  Folder copyWith(const QString& name) const { return Folder(id_, name, order_); }
  // "Folder(id: 1, name: Work, order: 3)".
  QString toString() const;

  bool operator==(const Folder& other) const = default;

 private:
  qint64 id_ = kAutoKeyMarker;
  QString name_;
  qint64 order_ = kDefaultOrder;
};

}  // namespace quillet
