// SettingsCard: a white card with rounded corners and a one-pixel light-grey
// border holding one column of rows. Sections add their rows in order and
// put addDivider() between them (a divider indented 16 pixels on both sides).
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillet {

class SettingsCard : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsCard(QWidget* parent = nullptr);

  // Appends a row (or any control); the card takes it.
  void addRow(QWidget* row);
  void addDivider();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* column_;
};

// A one-pixel divider indented 16 pixels on both sides.
QWidget* makeIndentedDivider(QWidget* parent = nullptr);

}  // namespace quillet
