// TextButton: a flat button that is only its label, with a light tint of its
// colour while hovered, pressed or marked as having the keyboard focus
// (focus_mark.h). The colour is either its own, a role of the theme (the
// clip list's dismissAction for "Cancel", its destructiveAction for
// "Confirm") or, for a button without one, the text colour of the surface it
// sits on (QPalette::WindowText), so that a plain action reads like the text
// beside it on any card.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace quillet {

class TextButton : public QAbstractButton {
  Q_OBJECT

 public:
  // A button in the text colour of the surface it sits on.
  explicit TextButton(const QString& text, QWidget* parent = nullptr);
  // A button in a colour of its own.
  TextButton(const QString& text, const QColor& colour, QWidget* parent = nullptr);

  // The colour the label is drawn in while enabled.
  QColor colour() const;
  void setColour(const QColor& colour);

  // The size that shows the whole label; the button never asks for less, so
  // a layout short of room cannot cut the label.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> colour_;
};

}  // namespace quillet
