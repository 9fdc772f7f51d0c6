// LabelButton: the base of the screen's drawn buttons (SettingsButton,
// MacDialogButton), whose label has its own pixel size and weight in the
// family the window gives the button.
//
// It shows `label`, takes the pointing-hand cursor, runs `onPressed` (when
// given) on every click, and asks its layout for a new size when the
// window's font changes. Subclasses paint and size it from labelFont().
#pragma once

#include <QAbstractButton>
#include <QFont>

#include <functional>

namespace quillet {

class LabelButton : public QAbstractButton {
  Q_OBJECT

 public:
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  LabelButton(const QString& label, std::function<void()> onPressed, int labelPixelSize,
              QFont::Weight labelWeight, QWidget* parent);

  // The button's font at the label's pixel size and weight.
  QFont labelFont() const;
  void changeEvent(QEvent* event) override;

 private:
  int labelPixelSize_;
  QFont::Weight labelWeight_;
};

}  // namespace quillet
