// The widget that dialogs and snack bars are laid over.
//
// The app lives in one pop-up window that hides as soon as it is deactivated,
// so nothing of the app may open a window of its own: dialogs and snack bars
// are child widgets laid over the root application's widget (or, outside any
// root, over the top-level window). A root application marks its widget with
// markOverlayHost().
#pragma once

#include <QObject>

class QWidget;

namespace quillet {

void markOverlayHost(QWidget* root);

// The nearest marked widget around `widget`, else its window.
QWidget* overlayHostFor(const QWidget* widget);

// Keeps `overlay` covering the whole of `host` (its parent) as the host is
// resized. Owned by the overlay.
class CoverHost : public QObject {
 public:
  CoverHost(QWidget* overlay, QWidget* host);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* overlay_;
  QWidget* host_;
};

}  // namespace quillet
