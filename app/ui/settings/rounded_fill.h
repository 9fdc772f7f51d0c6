// Small drawing helpers of the settings screen: a widget that is a rounded
// rectangle of one colour (the icon tiles, the narrow navigation's strip),
// and the one way its labels take a size, weight and colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace quillet {

struct SettingsText;

class RoundedFill : public QWidget {
 public:
  RoundedFill(const QColor& colour, qreal radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  qreal radius_;
};

// A rounded tile of `side` pixels in `tile` colour with an outline icon of
// `iconSize` pixels in `iconColour` in its middle.
RoundedFill* makeIconTile(const QString& icon, int side, qreal radius, const QColor& tile,
                          qreal iconSize, const QColor& iconColour);

// The text as it fits into `width` pixels: whole when its advance fits (the
// width a size hint gave it), else cut with an ellipsis.
QString fittedText(const QFontMetrics& metrics, const QString& text, int width);

// `base` at the pixel size and weight of `style`.
QFont styledFont(const QFont& base, const SettingsText& style);
// Sets the widget's font to `style`'s pixel size and weight, and its text
// colour (QPalette::WindowText) to `style`'s when it has one.
void setTextStyle(QWidget* widget, const SettingsText& style);

}  // namespace quillet
