#include "app/ui/support/modal_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/support/overlay_host.h"
#include "app/ui/support/snack_bar_host.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

// The card: the dialog's background with its corners and border line.
class DialogCard : public QWidget {
 public:
  explicit DialogCard(QWidget* parent) : QWidget(parent) {}

  void setStyle(const DialogStyle& style) {
    style_ = style;
    layout()->setContentsMargins(style.padding);
    // The content's text takes the colour meant for this card, whatever the
    // window's own text colour is.
    if (style.foreground.isValid()) {
      QPalette colours = palette();
      for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, style.foreground);
        colours.setColor(group, QPalette::ButtonText, style.foreground);
      }
      setPalette(colours);
    }
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (style.elevation > 0) {
      if (shadow == nullptr) shadow = new QGraphicsDropShadowEffect(this);
      shadow->setBlurRadius(2.0 * style.elevation);
      shadow->setOffset(0, style.elevation / 2.0);
      shadow->setColor(style.shadow);
      setGraphicsEffect(shadow);
    } else {
      setGraphicsEffect(nullptr);
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = style_.borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), style_.radius,
                        style_.radius);
    painter.fillPath(path, style_.background);
    if (style_.borderWidth > 0 && style_.border.alpha() > 0)
      painter.strokePath(path, QPen(style_.border, style_.borderWidth));
  }

 private:
  DialogStyle style_;
};

}  // namespace

ModalDialog::ModalDialog(QWidget* anchor) : QDialog(overlayHostFor(anchor)) {
  // A child of the app's window, not a window of its own (overlay_host.h).
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  new CoverHost(this, parentWidget());
  card_ = new DialogCard(this);
  new QVBoxLayout(card_);
  // The card's size follows its content's (a picture that arrives later).
  card_->installEventFilter(this);
  setDialogStyle(Theme::of(parentWidget()).dialog);
  hide();
}

void ModalDialog::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  card_->layout()->addWidget(content);
  // A layout shows a widget added to a shown parent only in a later turn, and
  // hidden widgets take no room: show it now, so the card fits it at once
  // instead of flashing at its empty size.
  if (content != nullptr && card_->isVisible()) content->show();
  layoutCard();
}

void ModalDialog::setDialogStyle(const DialogStyle& style) {
  style_ = style;
  static_cast<DialogCard*>(card_)->setStyle(style);
  layoutCard();
  update();
}

QRect ModalDialog::cardGeometry() const {
  return card_->geometry();
}

void ModalDialog::open() {
  setResult(0);
  show();
  raise();
  // Measured once shown: hidden widgets take no room in a layout.
  layoutCard();
  // Messages stay readable above the veil.
  if (auto* snackBars =
          parentWidget()->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
    snackBars->raise();
  // The first widget of the content that takes the focus by tab, else the
  // dialog itself, so that no widget under the veil keeps the keyboard.
  for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
    if (isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(this) &&
        (next->focusPolicy() & Qt::TabFocus)) {
      next->setFocus(Qt::PopupFocusReason);
      return;
    }
  }
  setFocus(Qt::PopupFocusReason);
}

void ModalDialog::layoutCard() {
  const QRect area = rect().marginsRemoved(style_.insets);
  QLayout* layout = card_->layout();
  const QMargins padding = style_.padding;
  const int widest =
      std::max(style_.minWidth,
               std::min(area.width(), style_.maxContentWidth + padding.left() + padding.right()));
  const int wanted = layout->sizeHint().width();
  const int width = std::clamp(wanted, std::min(style_.minWidth, area.width()), widest);
  int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->sizeHint().height();
  height = std::min(height, std::max(0, area.height()));
  card_->setGeometry(QRect(area.left() + (area.width() - width) / 2,
                           area.top() + (area.height() - height) / 2, width, height));
}

void ModalDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), style_.barrier);
}

void ModalDialog::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (barrierDismissible_ && !card_->geometry().contains(event->position().toPoint())) reject();
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    if (barrierDismissible_) reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ModalDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutCard();
}

bool ModalDialog::focusNextPrevChild(bool next) {
  // The focus goes round the dialog's own widgets and never under the veil.
  QWidget* current = focusWidget() ? focusWidget() : this;
  QWidget* candidate = current;
  do {
    candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (candidate != this && isAncestorOf(candidate) && candidate->isEnabled() &&
        candidate->isVisibleTo(this) && (candidate->focusPolicy() & Qt::TabFocus)) {
      candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  } while (candidate != current);
  return true;
}

bool ModalDialog::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      // Nothing under the veil sees the pointer.
      QDialog::event(event);
      event->accept();
      return true;
    default:
      break;
  }
  return QDialog::event(event);
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible()) layoutCard();
  return QDialog::eventFilter(watched, event);
}

Task<int> runDialog(ModalDialog* dialog) {
  auto finished = nextSignal(dialog, &QDialog::finished);
  dialog->open();
  const auto [result] = co_await std::move(finished);
  co_return result;
}

}  // namespace quillet
