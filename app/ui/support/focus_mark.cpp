#include "app/ui/support/focus_mark.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "app/ui/support/theme.h"

namespace quillet {

namespace {

constexpr qreal kWidth = 2;

// What the watchers have seen, shared by all of them: whether the user's
// last input was a key, and the widget that got the focus last with whether
// its focus is to be seen.
struct FocusSeen {
  bool lastInputWasKey = false;
  QPointer<const QWidget> focused;
  bool marked = false;
};

FocusSeen& focusSeen() {
  static FocusSeen seen;
  return seen;
}

class FocusWatcher : public QObject {
 public:
  explicit FocusWatcher(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    FocusSeen& seen = focusSeen();
    switch (event->type()) {
      case QEvent::KeyPress:
        seen.lastInputWasKey = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        seen.lastInputWasKey = false;
        break;
      case QEvent::FocusIn:
        if (watched->isWidgetType())
          focusCame(static_cast<const QWidget*>(watched),
                    static_cast<QFocusEvent*>(event)->reason());
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void focusCame(const QWidget* widget, Qt::FocusReason reason) {
    FocusSeen& seen = focusSeen();
    switch (reason) {
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        seen.marked = true;
        break;
      case Qt::MouseFocusReason:
        seen.marked = false;
        break;
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason:
        // Back to the widget that had it before the window or a menu took
        // it: it looks as it did then.
        if (widget == seen.focused) break;
        seen.marked = seen.lastInputWasKey;
        break;
      default:
        seen.marked = seen.lastInputWasKey;
        break;
    }
    seen.focused = widget;
  }
};

}  // namespace

bool showsFocusMark(const QWidget* control) {
  const FocusSeen& seen = focusSeen();
  return control->hasFocus() && seen.focused == control && seen.marked;
}

void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius) {
  if (!showsFocusMark(control)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Theme::of(control).focusMark, kWidth));
  painter.drawRoundedRect(shape, radius, radius);
  painter.restore();
}

void watchFocusMarks(QWidget* owner) {
  new FocusWatcher(owner);
}

}  // namespace quillet
