// AlertDialog: the app's standard dialog — a title, a body and a row of text
// buttons at the end — in the ModalDialog frame.
//
//   const ClipListTheme& style = Theme::of(this).clipList;
//   auto* dialog = new AlertDialog(this);
//   dialog->setTitle(t.clearAllTitle());
//   dialog->setMessage(t.clearAllBody());           // or setBody(widget)
//   dialog->addAction(t.cancel(), style.dismissAction, [dialog] { dialog->reject(); });
//   dialog->addAction(t.confirm(), style.destructiveAction, [dialog, this] {
//     detach(clipReop_.clear());
//     dialog->accept();
//   });
//   dialog->open();
//
// An action's colour is a role of the theme (the screen's dismissing or
// destructive action, say); an action without one is drawn in the text
// colour of the card (the theme's DialogStyle::foreground), like the title.
// An action's handler runs when its button is pressed; the dialog stays open
// unless the handler closes it. Without actions there is no button row (a
// list of choices as the body, say). A click outside closes the dialog only
// when setBarrierDismissible(true).
//
// The buttons stand in one row at the end, in the order they were added;
// when the card is too narrow for that row (a long label in some language),
// they stack, one a line, still aligned to the end and in the same order, so
// that every label shows whole.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "app/ui/support/modal_dialog.h"

class QLabel;
class QVBoxLayout;

namespace quillet {

class TextButton;
class TrailingRowLayout;

class AlertDialog : public ModalDialog {
  Q_OBJECT

 public:
  explicit AlertDialog(QWidget* anchor);

  void setTitle(const QString& title);
  // A body of plain text (it wraps and can be selected with the mouse).
  void setMessage(const QString& message);
  // A body of any kind, owned by the dialog; replaces an earlier body.
  void setBody(QWidget* body);
  TextButton* addAction(const QString& label, const QColor& colour,
                        std::function<void()> onPressed);
  TextButton* addAction(const QString& label, std::function<void()> onPressed);

  QLabel* titleLabel() const { return title_; }
  QWidget* body() const { return body_; }

 private:
  TextButton* addButton(TextButton* button, std::function<void()> onPressed);

  QLabel* title_;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_;
  TrailingRowLayout* actions_;
};

}  // namespace quillet
