// Switch: an on/off control drawn in the theme's switch colours (or colours
// of its own): a rounded track with a round thumb at its end, the thumb
// larger when on, and a tinted disc around the thumb while the pointer
// hovers over it or presses it. It is a checkable QAbstractButton: toggled()
// and clicked() tell the change; a disabled switch is drawn faded. It takes
// the focus from the keyboard only (Tab; Space then turns it) and shows it
// with the disc and the focus mark around the track.
#pragma once

#include <QAbstractButton>

#include <optional>

#include "app/ui/support/theme.h"

namespace quillet {

class Switch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit Switch(QWidget* parent = nullptr);

  // Colours of this switch instead of the theme's.
  void setColours(const SwitchColours& colours);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  std::optional<SwitchColours> colours_;
};

}  // namespace quillet
