// ClipRowStyle: the fonts, colours and sizes of the clip rows and the folder
// tabs, taken from the theme of the window they are in.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace quillet {

struct ClipRowStyle {
  QFont text;   // content
  QFont title;  // semibold
  QFont small;  // date and image size, 12 px
  QFont chip;   // tags, 10 px
  QColor textColour;
  QColor mutedColour;
  QColor iconColour;
  QColor hoverBackground;
  QColor chipBackground;
  QColor placeholderBackground;
  QColor placeholderIcon;
  QColor divider;
  qreal dividerThickness = 1;
  Qt::LayoutDirection direction = Qt::LeftToRight;

  static ClipRowStyle of(const QWidget* widget);
};

}  // namespace quillet
