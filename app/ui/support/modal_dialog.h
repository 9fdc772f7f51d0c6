// ModalDialog: the frame every dialog of the app is shown in.
//
// A QDialog laid over the app's own window (overlay_host.h) instead of a
// window of its own: a veil (the barrier) covers the window and takes every
// pointer event, and a card in the middle holds the content. The card takes
// the width its content asks for within the style's minimum and maximum and
// the window's insets, and the height the content needs at that width.
//
//   auto* dialog = new ModalDialog(this);          // any widget in the window
//   dialog->setContent(body);                      // owned by the dialog
//   dialog->setBarrierDismissible(true);           // a click outside closes it
//   dialog->open();
//   // later, from the content: dialog->accept() / reject() / done(code)
//
//   // or, in a coroutine:
//   const int result = co_await runDialog(dialog);
//
// A dialog deletes itself once it has finished (Qt::WA_DeleteOnClose); keep a
// QPointer to it to close it "if it is still shown". Escape closes a
// barrier-dismissible dialog (reject); Enter is left to the content. Tab
// moves the focus only among the dialog's own widgets. Do not call exec():
// the app runs no nested event loops.
//
// The card's look (colour, corners, border, shadow, padding, widths, insets,
// barrier colour) comes from the theme's DialogStyle; setDialogStyle()
// changes it for one dialog.
#pragma once

#include <QDialog>

#include "app/ui/support/theme.h"
#include "core/task.h"

namespace quillet {

class ModalDialog : public QDialog {
  Q_OBJECT

 public:
  // A dialog over the window that holds `anchor`, styled by its theme.
  explicit ModalDialog(QWidget* anchor);

  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  void setBarrierDismissible(bool dismissible) { barrierDismissible_ = dismissible; }
  bool isBarrierDismissible() const { return barrierDismissible_; }

  void setDialogStyle(const DialogStyle& style);
  const DialogStyle& dialogStyle() const { return style_; }

  // The card that holds the content, in the dialog's coordinates.
  QRect cardGeometry() const;

  // Shows the dialog over its window and moves the focus into it.
  void open() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutCard();

  QWidget* card_;
  QWidget* content_ = nullptr;
  DialogStyle style_;
  bool barrierDismissible_ = false;
};

// Opens the dialog and waits until it has finished; gives its result code
// (QDialog::Rejected for a dismissal).
Task<int> runDialog(ModalDialog* dialog);

}  // namespace quillet
