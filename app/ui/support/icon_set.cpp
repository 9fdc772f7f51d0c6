/*
 * Reads the icon map and the SVG files from Qt resources, rewrites the SVG root's width and height
 * to the wanted pixel size, and renders it into a flat-coloured pixmap cached in QPixmapCache.
 * iconMap and sourceDocument keep function-local statics filled on first use. An unreadable map or
 * file therefore stays an empty list or empty bytes for the rest of the process. iconPixmap checks
 * membership in the map before rendering, and paintIcon draws its result at the square's top-left
 * corner.
 */
#include "app/ui/support/icon_set.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace quillet {

namespace {

QString weightName(IconWeight weight) {
  return weight == IconWeight::kFilled ? QStringLiteral("filled") : QStringLiteral("outline");
}

// Built from name and weight alone, so Icon::filled("copy") maps to ":/icons/filled/copy.svg"; the
// map's third field is not read.
QString resourcePath(const Icon& icon) {
  return QStringLiteral(":/icons/") + weightName(icon.weight) + QLatin1Char('/') + icon.name +
         QStringLiteral(".svg");
}

// The map, read once from the resources: "name weight file" per line.
const QList<Icon>& iconMap() {
  static const QList<Icon> icons = [] {
    QList<Icon> list;
    QFile file(QStringLiteral(":/icons/icon_map.txt"));
    if (!file.open(QIODevice::ReadOnly)) return list;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      // simplified() turns tabs and runs of spaces into single spaces. Lines with a field count
      // other than three, blank ones included, are skipped, as are lines starting with '#'. Any
      // weight other than "filled" counts as outline.
      const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (fields.size() != 3 || fields[0].startsWith(QLatin1Char('#'))) continue;
      list.append({fields[0], fields[1] == QStringLiteral("filled") ? IconWeight::kFilled
                                                                    : IconWeight::kOutline});
    }
    return list;
  }();
  return icons;
}

QByteArray sourceDocument(const Icon& icon) {
  // Keyed by path, and a failed read is stored as empty bytes, so a missing file is opened only
  // once.
  static QHash<QString, QByteArray> documents;
  const QString path = resourcePath(icon);
  const auto found = documents.constFind(path);
  if (found != documents.constEnd()) return *found;
  QFile file(path);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  documents.insert(path, bytes);
  return bytes;
}

}  // namespace

namespace icon_set {

QList<Icon> all() {
  return iconMap();
}

bool contains(const Icon& icon) {
  return iconMap().contains(icon);
}

QByteArray document(const Icon& icon, int pixelSize) {
  QByteArray svg = sourceDocument(icon);
  if (svg.isEmpty()) return svg;
  // Only the root element's size changes; the view box keeps the drawing.
  const qsizetype start = svg.indexOf("<svg");
  const qsizetype end = start < 0 ? -1 : svg.indexOf('>', start);
  // Without "<svg" or its closing '>', nothing is returned at all rather than an unsized document.
  if (end < 0) return {};
  QString root = QString::fromUtf8(svg.mid(start, end - start));
  const QString size = QString::number(pixelSize);
  static const QRegularExpression width(QStringLiteral("\\swidth=\"[^\"]*\""));
  static const QRegularExpression height(QStringLiteral("\\sheight=\"[^\"]*\""));
  root.replace(width, QString());
  root.replace(height, QString());
  // Offset 4 is just past "<svg", since the extracted root begins there.
  root.insert(4, QStringLiteral(" width=\"%1\" height=\"%1\"").arg(size));
  svg.replace(start, end - start, root.toUtf8());
  return svg;
}

}  // namespace icon_set

QPixmap iconPixmap(const Icon& icon, qreal size, const QColor& colour, qreal devicePixelRatio) {
  if (size <= 0 || !icon_set::contains(icon)) return {};
  // The key holds every input that changes the pixels, so each size, colour and ratio gets its own
  // entry.
  const QString key = QStringLiteral("quillet-icon/%1/%2/%3/%4/%5")
                          .arg(icon.name, weightName(icon.weight))
                          .arg(size)
                          .arg(colour.rgba())
                          .arg(devicePixelRatio);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;

  // The document is sized to the rounded-up size, and KeepAspectRatio fits a non-square drawing
  // inside the square.
  QSvgRenderer renderer(icon_set::document(icon, int(std::ceil(size))));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  // For example, size 20 at ratio 2 gives a 40x40 image whose logical size is 20.
  const int side = int(std::ceil(size * devicePixelRatio));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // One flat colour: keep what was drawn (its coverage), change its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, side, side), colour);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void paintIcon(QPainter* painter, const QRectF& square, const Icon& icon, const QColor& colour) {
  const QPixmap pixmap =
      iconPixmap(icon, square.width(), colour, painter->device()->devicePixelRatioF());
  // A null pixmap (unknown icon, size 0 or less) draws nothing. The pixmap is placed, not scaled,
  // and its side comes from the square's width alone.
  if (!pixmap.isNull()) painter->drawPixmap(square.topLeft(), pixmap);
}

}  // namespace quillet
