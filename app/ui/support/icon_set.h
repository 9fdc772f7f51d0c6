// The app's icon set: named icons in an outline and a filled weight.
//
// The names are the app's own ("copy", "thumbtack", "settings", "user",
// "alertTriangle"...); assets/icons/icon_map.txt maps each name and weight
// to a file of Debian's bootstrap-icons, and the build copies exactly those
// files into the resources. Draw icons with DoDovuView (a widget) or, where a
// delegate paints without widgets, with paintIcon().
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillet {

enum class IconWeight { kOutline, kFilled };

struct Icon {
  QString name;
  IconWeight weight = IconWeight::kOutline;

  static Icon outline(const QString& name) { return {name, IconWeight::kOutline}; }
  static Icon filled(const QString& name) { return {name, IconWeight::kFilled}; }

  bool operator==(const Icon&) const = default;
};

namespace icon_set {

// Every icon of the set, in the order of the map.
QList<Icon> all();

bool contains(const Icon& icon);

// The icon's complete SVG document with its width and height set to
// `pixelSize` pixels; empty when the set has no such icon.
QByteArray document(const Icon& icon, int pixelSize);

}  // namespace icon_set

// The icon drawn in one flat colour into a square of `size` logical pixels at
// `devicePixelRatio`: the document at the size rounded up, fitted and centred
// in the square, every drawn pixel painted in `colour` with its coverage kept
// (source-in). Rendered pixmaps are cached. A null pixmap for an unknown icon.
QPixmap iconPixmap(const Icon& icon, qreal size, const QColor& colour, qreal devicePixelRatio);

// Draws iconPixmap() with its top-left corner at `square`'s (the square's
// side is the size). An unknown icon draws nothing.
void paintIcon(QPainter* painter, const QRectF& square, const Icon& icon, const QColor& colour);

}  // namespace quillet
