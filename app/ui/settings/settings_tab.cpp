/*
 * Draws one settings-navigation tab as a checkable button in one of two layouts: wide, with the
 * icon left of the label, or narrow, with the icon above it. setSelected changes the checked state
 * at once and animates fill_ from its current value towards 0 or 1; each animation step stores the
 * value and repaints. paintEvent uses fill_ for the alpha of the selected fill and to blend the
 * icon colour, while the label style switches at once. sizeHint and paintEvent use the same
 * padding, gap and icon constants, so a change to one layout must be matched in the other.
 */
#include "app/ui/settings/settings_tab.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {
constexpr int kIconSize = 18;
constexpr int kWideGap = 10;
constexpr int kWideMinHeight = 42;
constexpr int kNarrowMinHeight = 48;
constexpr int kPadding = 10;

QColor blend(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                          from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}
}  // namespace

SettingsTab::SettingsTab(SettingsSection section, bool selected, bool wide, QWidget* parent)
    : QAbstractButton(parent),
      section_(section),
      selected_(selected),
      wide_(wide),
      fill_(selected ? 1 : 0),
      fillAnimation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("settingsTab_") + settingsSectionName(section));
  setCheckable(true);
  setChecked(selected);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Narrow tabs ignore their size hint so the strip can share its width among them whatever their
  // labels measure.
  setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Ignored, QSizePolicy::Fixed);
  fillAnimation_->setDuration(200);
  connect(fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    fill_ = value.toReal();
    update();
  });
  // The select action decides; the checked state only follows setSelected().
  connect(this, &QAbstractButton::clicked, this, [this] { setChecked(selected_); });
}

// setChecked runs before the early return so that the checked state is brought back in line even
// when the selection is unchanged.
void SettingsTab::setSelected(bool selected) {
  setChecked(selected);
  if (selected == selected_) return;
  selected_ = selected;
  // Stopping first lets a reversal start from the current partial value. For example, deselecting
  // at 0.4 animates 0.4 to 0 rather than jumping.
  fillAnimation_->stop();
  fillAnimation_->setStartValue(fill_);
  fillAnimation_->setEndValue(selected ? 1.0 : 0.0);
  fillAnimation_->start();
  update();
}

void SettingsTab::setLabel(const QString& label) {
  setText(label);
  setAccessibleName(label);
  // The size hint depends on the label's width, so the layout must ask again.
  updateGeometry();
  update();
}

const SettingsText& SettingsTab::labelStyle() const {
  const SettingsTheme& look = Theme::of(this).settings;
  if (wide_) return selected_ ? look.selectedTabLabel : look.tabLabel;
  return selected_ ? look.narrowSelectedTabLabel : look.narrowTabLabel;
}

QFont SettingsTab::labelFont() const {
  return styledFont(font(), labelStyle());
}

// Worked example with a 60-pixel label and a 16-pixel font height. Wide: 10*2+18+10+60 = 108 wide
// and max(42, 36) = 42 high. Narrow: max(18, 60)+12 = 72 wide and max(48, 18+4+16+12 = 50) = 50
// high.
QSize SettingsTab::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  if (wide_)
    return {kPadding * 2 + kIconSize + kWideGap + metrics.horizontalAdvance(text()),
            std::max(kWideMinHeight, metrics.height() + 2 * kPadding)};
  return {std::max(kIconSize, metrics.horizontalAdvance(text())) + 2 * 6,
          std::max(kNarrowMinHeight, kIconSize + 4 + metrics.height() + 2 * 6)};
}

QSize SettingsTab::minimumSizeHint() const {
  // Only the icon's width is required, so a narrower tab elides its label instead of forcing more
  // room.
  return {kIconSize + 2 * 6, sizeHint().height()};
}

void SettingsTab::changeEvent(QEvent* event) {
  // The label's size follows the font the window gives the button.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void SettingsTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the antialiased edge inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const SettingsTheme& look = Theme::of(this).settings;
  QColor fill = look.selectedTab;
  // Scales the theme's alpha by fill_. At fill_ 0.5, a theme alpha of 1.0 paints at 0.5; at fill_
  // 0 the fill is invisible.
  fill.setAlphaF(fill.alphaF() * fill_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 8, 8);
  // The hover tint is painted over the fill, for the mouse and for keyboard focus alike.
  if (underMouse() || hasFocus()) {
    painter.setBrush(look.hoverTab);
    painter.drawRoundedRect(box, 8, 8);
  }
  paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 7.5);

  // The icon moves from the unselected icon colour at fill_ 0 to the ink colour at fill_ 1, in
  // step with the fill.
  const QColor ink = blend(look.tileIcon, look.ink, fill_);
  painter.setFont(labelFont());
  const QFontMetrics metrics = painter.fontMetrics();
  if (wide_) {
    const QRectF icon(kPadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintIcon(&painter, icon, settingsSectionIcon(section_), ink);
    const int x = kPadding + kIconSize + kWideGap;
    const QRect label(x, 0, width() - x - kPadding, height());
    painter.setPen(labelStyle().colour);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, label.width()));
  } else {
    // Centres the icon-plus-label block vertically. For example, height 50 with a 16-pixel font
    // gives a block of 38 and a top of 6.
    const int blockHeight = kIconSize + 4 + metrics.height();
    const qreal top = (height() - blockHeight) / 2.0;
    const QRectF icon((width() - kIconSize) / 2.0, top, kIconSize, kIconSize);
    paintIcon(&painter, icon, settingsSectionIcon(section_), ink);
    const QRect label(4, int(top) + kIconSize + 4, width() - 8, metrics.height());
    painter.setPen(labelStyle().colour);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, label.width()));
  }
}

}  // namespace quillet
