// Divider: a thin horizontal line in the theme's divider colour and
// thickness (1 pixel in every theme of the app), as wide as its parent gives.
#pragma once

#include <QWidget>

namespace quillet {

class Divider : public QWidget {
  Q_OBJECT

 public:
  explicit Divider(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace quillet
