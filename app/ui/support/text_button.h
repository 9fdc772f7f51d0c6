// TextButton: a flat button that is only its label, in a colour of its own
// (the grey "Cancel", the red "Confirm" of the app's dialogs), with a light
// tint of that colour while hovered or pressed.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace quillet {

class TextButton : public QAbstractButton {
  Q_OBJECT

 public:
  TextButton(const QString& text, const QColor& colour, QWidget* parent = nullptr);

  QColor colour() const { return colour_; }
  void setColour(const QColor& colour);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

}  // namespace quillet
