/*
 * Shows text messages one at a time in a bar along the bottom of the overlay host. One
 * SnackBarHost per host, found or made by of(), covers the host without taking the mouse;
 * showSnackBar queues a message and calls showNext when nothing is on screen. showNext styles the
 * label from the theme, shows and places the bar and starts a single-shot timer, whose timeout
 * hides it and shows the next message. currentChanged reports each new text, and an empty one once
 * the queue runs dry.
 */
#include "app/ui/support/snack_bar_host.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "app/ui/support/overlay_host.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {

// The bar paints its own background: a label's palette would not take the
// style's translucent colour.
class SnackBar : public QWidget {
 public:
  explicit SnackBar(QWidget* parent) : QWidget(parent) {}
  QColor background;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), background);
  }
};

}  // namespace

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
  QWidget* host = overlayHostFor(widget);
  // Reuses the host's direct child, so every caller shares one queue.
  if (auto* existing = host->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
    return existing;
  return new SnackBarHost(host);
}

SnackBarHost::SnackBarHost(QWidget* host)
    : QWidget(host), bar_(new SnackBar(this)), label_(new QLabel(bar_)), timer_(new QTimer(this)) {
  // Covers the host so that it can place the bar, but lets every pointer
  // event through to what lies under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  new CoverHost(this, host);
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->addWidget(label_);
  label_->setWordWrap(true);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    showing_ = false;
    bar_->hide();
    hide();
    showNext();
    // showNext sets showing_ again when a message was waiting; only an empty queue reports the
    // empty text.
    if (!showing_) Q_EMIT currentChanged(QString());
  });
  bar_->hide();
  QWidget::hide();
}

void SnackBarHost::showSnackBar(const QString& text, std::chrono::milliseconds duration) {
  queue_.push_back({text, duration});
  // While a message is up, the new one waits for the timer's timeout.
  if (!showing_) showNext();
}

QString SnackBarHost::currentText() const {
  return showing_ ? label_->text() : QString();
}

void SnackBarHost::showNext() {
  if (queue_.empty()) return;
  // Copied before pop_front, which would leave a reference dangling.
  const Message message = queue_.front();
  queue_.pop_front();

  const SnackBarStyle& style = Theme::of(parentWidget()).snackBar;
  static_cast<SnackBar*>(bar_)->background = style.background;
  QFont font = parentWidget()->font();
  QColor colour = style.text;
  if (style.content) {
    if (style.content->pixelSize) font.setPixelSize(*style.content->pixelSize);
    if (style.content->colour) colour = *style.content->colour;
    if (!style.content->fontFamilies.isEmpty())
      font.setFamilies(QStringList{font.family()} + style.content->fontFamilies);
  }
  label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, colour);
  label_->setPalette(palette);
  label_->setText(message.text);
  if (style.elevation > 0) {
    // A new effect for each message; setGraphicsEffect deletes the one it replaces.
    auto* shadow = new QGraphicsDropShadowEffect(bar_);
    shadow->setBlurRadius(2.0 * style.elevation);
    shadow->setOffset(0, style.elevation / 2.0);
    shadow->setColor(style.shadow);
    bar_->setGraphicsEffect(shadow);
  } else {
    bar_->setGraphicsEffect(nullptr);
  }

  showing_ = true;
  QWidget::show();  // the widget itself, not a message
  raise();
  bar_->show();
  // Placed after the text is set and the bar shown, so its height fits the new text.
  placeBar();
  timer_->start(message.duration);
  Q_EMIT currentChanged(message.text);
}

void SnackBarHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBar();
}

void SnackBarHost::placeBar() {
  const int height = bar_->layout()->totalHeightForWidth(width());
  // Full width, bottom edge: on a 400×600 host with a 70-pixel bar, the geometry is (0, 530, 400,
  // 70).
  bar_->setGeometry(0, this->height() - height, width(), height);
}

}  // namespace quillet
