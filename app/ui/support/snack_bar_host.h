// SnackBarHost: short messages at the bottom of the window, one at a time.
//
//   SnackBarHost::of(this)->showSnackBar(t.unableSignOut(), std::chrono::seconds(4));
//
// One host per window (per overlay host, overlay_host.h), made at the first
// of(). A message shows for the duration its caller gives; a message that
// arrives while another is shown waits until that one has gone, so messages
// follow one another in the order they were asked for. The bar spans the
// window's width at its bottom, above the pages and the dialogs, in the
// theme's SnackBarStyle. It takes no pointer events of its own.
#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>

class QLabel;
class QTimer;

namespace quillet {

class SnackBarHost : public QWidget {
  Q_OBJECT

 public:
  // The host of the window that holds `widget`.
  static SnackBarHost* of(const QWidget* widget);

  void showSnackBar(const QString& text, std::chrono::milliseconds duration);

  // The text shown now, or an empty string; and how many wait behind it.
  QString currentText() const;
  int pendingCount() const { return int(queue_.size()); }

 Q_SIGNALS:
  // A message appeared, or the last one went (empty text).
  void currentChanged(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Message {
    QString text;
    std::chrono::milliseconds duration;
  };

  explicit SnackBarHost(QWidget* host);
  void showNext();
  void placeBar();

  QWidget* bar_;
  QLabel* label_;
  QTimer* timer_;
  std::deque<Message> queue_;
  bool showing_ = false;
};

}  // namespace quillet
