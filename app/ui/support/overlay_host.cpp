/*
 * Finds the widget that overlays lie on by walking up the parents to one carrying a dynamic
 * property, falling back to the window, and keeps an overlay sized to its host by watching the
 * host's resize events.
 */
#include "app/ui/support/overlay_host.h"

#include <QEvent>
#include <QWidget>

namespace quillet {

namespace {

constexpr char kOverlayHostProperty[] = "quilletOverlayHost";

}  // namespace

void markOverlayHost(QWidget* root) {
  root->setProperty(kOverlayHostProperty, true);
}

QWidget* overlayHostFor(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (at->property(kOverlayHostProperty).toBool()) return const_cast<QWidget*>(at);
  }
  // No marked widget around it: its top-level window.
  return widget->window();
}

CoverHost::CoverHost(QWidget* overlay, QWidget* host)
    : QObject(overlay), overlay_(overlay), host_(host) {
  overlay_->setGeometry(host_->rect());
  host_->installEventFilter(this);
}

bool CoverHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) overlay_->setGeometry(host_->rect());
  // Returns false so the host still handles its own resize.
  return false;
}

}  // namespace quillet
