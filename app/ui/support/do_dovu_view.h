// DoDovuView: one named icon of the icon set (icon_set.h), in one flat colour.
// "DoDovuView" is spelled so on purpose: it is the widget's established
// public name.
//
//   const Theme& theme = Theme::of(parent);
//   new DoDovuView(Icon::outline("copy"), 20, std::nullopt, row);
//   new DoDovuView(Icon::outline("arrowLeft"), 18, theme.settings.ink, backButton);
//
// The size, in logical pixels, is the given one, else the icon size of the
// icon theme around the widget, else 24. The colour is the role of the theme
// the caller gives (theme.settings.ink, theme.settings.tileIcon, ...), else
// the colour of the icon theme around the widget, else the toolkit's opaque
// black. The icon theme around a widget is the nearest one set with
// setIconTheme() on it or a parent, field by field, else the root
// application's Theme::icons. The widget is size x size (rounded up) and
// draws the icon into a square of exactly size x size centred in it.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "app/ui/support/icon_set.h"
#include "app/ui/support/theme.h"

namespace quillet {

class DoDovuView : public QWidget {
  Q_OBJECT

 public:
  explicit DoDovuView(Icon icon, std::optional<qreal> size = std::nullopt,
                      std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);

  const Icon& icon() const { return icon_; }
  void setIcon(const Icon& icon);
  void setColour(std::optional<QColor> colour);

  // The size and the colour after the fallbacks.
  qreal effectiveSize() const;
  QColor effectiveColour() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateFixedSize();

  Icon icon_;
  std::optional<qreal> size_;
  std::optional<QColor> colour_;
};

// Sets the icon defaults for `subtree` and everything inside it.
void setIconTheme(QWidget* subtree, const IconTheme& iconTheme);
// The icon defaults that hold at `widget` (nearest override per field, then
// the root application's theme).
IconTheme iconThemeOf(const QWidget* widget);

}  // namespace quillet
