/*
 * Holds the behaviour shared by the drawn buttons: label text, hand cursor and the optional click
 * action. The label font comes from a member pointer into the theme's settings roles, read at each
 * labelFont call so it follows the current theme. A font change triggers a new size request.
 */
#include "app/ui/settings/label_button.h"

#include <QEvent>

#include "app/ui/settings/rounded_fill.h"

namespace quillet {

LabelButton::LabelButton(const QString& label, std::function<void()> onPressed,
                         SettingsText SettingsTheme::*labelStyle, QWidget* parent)
    : QAbstractButton(parent), labelStyle_(labelStyle) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  if (onPressed) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

QFont LabelButton::labelFont() const {
  // Keeps the button's own family and applies the style's pixel size and weight.
  return styledFont(font(), Theme::of(this).settings.*labelStyle_);
}

void LabelButton::changeEvent(QEvent* event) {
  // The label's size follows the font the window gives the button.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace quillet
