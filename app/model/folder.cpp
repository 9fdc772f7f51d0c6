/*
 * Converts a Folder to and from its CBOR map form, renders it as JSON and formats it for logs.
 * fromMap reads the name strictly and the id and order leniently.
 */
#include "app/model/folder.h"

#include "app/model/map_reading.h"
#include "cloud/json.h"

#include <QStringBuilder>

namespace quillet {

QCborMap Folder::toMap() const {
  QCborMap map;
  map.insert(QLatin1StringView("id"), id_);
  map.insert(QLatin1StringView("name"), name_);
  map.insert(QLatin1StringView("order"), order_);
  return map;
}

QString Folder::toJson() const {
  return QString::fromUtf8(cloud::toJson(toMap()));
}

Folder Folder::fromMap(const QCborMap& map) {
  using map_reading::readInteger;
  const std::optional<QString> name = map_reading::textOrNull(map, QLatin1StringView("name"));
  const std::optional<qint64> order = readInteger(map.value(QLatin1StringView("order")));
  const std::optional<qint64> id = readInteger(map.value(QLatin1StringView("id")));
  // Each missing or unreadable number falls back on its own. For example {"order": "abc"} gives
  // order 10000 and the automatic-key id, while a non-text name has already thrown in textOrNull.
  return Folder(id.value_or(kAutoKeyMarker), name.value_or(QString()),
                order.value_or(kDefaultOrder));
}

QString Folder::toString() const {
  return u"Folder(id: " % QString::number(id_) % u", name: " % name_ % u", order: " %
         QString::number(order_) % u")";
}

}  // namespace quillet
