// LabelButton: the base of the screen's drawn buttons (SettingsButton,
// MacDialogButton), whose label has the pixel size and weight of a text style
// of the theme's settings roles, in the family the window gives the button.
//
// It shows `label`, takes the pointing-hand cursor, runs `onPressed` (when
// given) on every click, and asks its layout for a new size when the
// window's font changes. Subclasses paint and size it from labelFont().
#pragma once

#include <QAbstractButton>
#include <QFont>

#include <functional>

#include "app/ui/support/theme.h"

namespace quillet {

class LabelButton : public QAbstractButton {
  Q_OBJECT

 public:
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  LabelButton(const QString& label, std::function<void()> onPressed,
              SettingsText SettingsTheme::*labelStyle, QWidget* parent);

  // The button's font at the label style's pixel size and weight.
  QFont labelFont() const;
  void changeEvent(QEvent* event) override;

 private:
  SettingsText SettingsTheme::*labelStyle_;
};

}  // namespace quillet
