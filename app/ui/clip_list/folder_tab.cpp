/*
 * Draws and handles one folder tab. sizeHint() measures the name in the theme's tab font and adds
 * the padding and the trailing gap, and paintEvent() draws the pill in the rest. A left press
 * starts a single-shot timer whose timeout sets held_ and emits longPressed(). A release emits
 * tapped() only if that timer was still running and the pointer is inside the tab.
 */
#include "app/ui/clip_list/folder_tab.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include <cmath>

#include "app/ui/support/theme.h"

namespace quillet {
namespace {

constexpr qreal kRadius = 16;
constexpr int kPaddingX = 14;

}  // namespace

FolderTab::FolderTab(Folder folder, bool selected, QWidget* parent)
    : QAbstractButton(parent), folder_(std::move(folder)), selected_(selected) {
  setText(folder_.name());
  setAccessibleName(folder_.name());
  setCheckable(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  holdTimer_.setSingleShot(true);
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    held_ = true;
    Q_EMIT longPressed();
  });
}

QFont FolderTab::tabFont() const {
  const Theme& theme = Theme::of(this);
  return theme.font(font(), theme.clipList.tabTextPixelSize);
}

QSize FolderTab::sizeHint() const {
  const qreal textWidth = QFontMetricsF(tabFont()).horizontalAdvance(text());
  // For example, a name 40.2 pixels wide gives 41 + 28 + 8 = 77 pixels wide and 32 high.
  return {int(std::ceil(textWidth)) + 2 * kPaddingX + kTrailingSpace, kHeight};
}

void FolderTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = Theme::of(this);
  // The half-pixel inset keeps the 1-pixel outline on whole pixels, and the last kTrailingSpace
  // pixels stay empty as the gap before the next tab.
  const QRectF pill(0.5, 0.5, width() - kTrailingSpace - 1, height() - 1);
  QPainterPath path;
  path.addRoundedRect(pill, kRadius, kRadius);
  if (selected_) {
    painter.fillPath(path, theme.onSurface);
    painter.setPen(theme.clipList.selectedTabText);
  } else {
    painter.setPen(QPen(theme.clipList.tabOutline, 1));
    painter.drawPath(path);
    painter.setPen(theme.clipList.tabText);
  }
  painter.setFont(tabFont());
  painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void FolderTab::mousePressEvent(QMouseEvent* event) {
  // Other buttons keep the default button handling, so only the left button can tap or hold.
  if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
  held_ = false;
  holdTimer_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  event->accept();
}

void FolderTab::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
  const bool wasHeld = held_ || !holdTimer_.isActive();
  holdTimer_.stop();
  held_ = false;
  if (!wasHeld && rect().contains(event->position().toPoint())) Q_EMIT tapped();
  event->accept();
}

}  // namespace quillet
