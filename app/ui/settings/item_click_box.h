// ItemClickBox: the General section's drop-down list of what a click on a
// clip does: "Copy item" (false) or "Open detail page" (true). 164 pixels
// wide, at least 40 high, rounded with a light border and a "chevronDown"
// icon of 16 pixels. Without a change action it is disabled. Like the other
// controls of the screen it takes the focus from the keyboard only, and
// shows it with the focus mark.
#pragma once

#include <QComboBox>

#include <functional>

namespace quillet {

class AppLocalizations;

class ItemClickBox : public QComboBox {
  Q_OBJECT

 public:
  ItemClickBox(const AppLocalizations& t, bool openDetail, std::function<void(bool)> onChanged,
               QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
