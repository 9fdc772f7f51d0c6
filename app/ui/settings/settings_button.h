// SettingsButton: a flat button with rounded corners, white with a dark
// label and a one-pixel light-grey border. A leading image, when given, is
// drawn at its own size (at most 18 x 18) centred in an 18 x 18 box followed
// by 8 pixels; the label (13 pixels,
// semi-bold) is centred. Without a press action the button is disabled. It
// takes the focus from the keyboard only and shows it with the focus mark.
#pragma once

#include <QPixmap>

#include <functional>

#include "app/ui/settings/label_button.h"

namespace quillet {

class SettingsButton : public LabelButton {
  Q_OBJECT

 public:
  SettingsButton(const QString& label, std::function<void()> onPressed, QPixmap leadingImage = {},
                 QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap leadingImage_;
};

}  // namespace quillet
