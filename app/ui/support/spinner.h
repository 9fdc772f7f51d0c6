// Spinner: an indeterminate circular progress indicator.
//
// A turning arc that grows and shrinks, in the theme's progress colour (or a
// colour of its own), 36 x 36 pixels unless given another size. It animates
// only while it is shown.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class QTimer;

namespace quillet {

class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(QWidget* parent = nullptr, int diameter = 36);

  void setColour(const QColor& colour);
  void setStrokeWidth(qreal width);

  QSize sizeHint() const override;
  // Whether the animation runs (only while the spinner is visible).
  bool isAnimating() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  qreal strokeWidth_ = 4;
  std::optional<QColor> colour_;
  QTimer* timer_;
  QElapsedTimer clock_;
};

}  // namespace quillet
