/*
 * Builds the styled combo box for the click choice. Each item carries a bool as its data, the
 * current index follows openDetail, and the box is enabled only when a change action is given. The
 * style sheet hides the native arrow, and a chevron laid out at the right edge replaces it. The
 * chevron lets mouse presses through to the box. paintEvent draws the focus mark over the normal
 * painting.
 */
#include "app/ui/settings/item_click_box.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/l10n/app_localizations.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"

namespace quillet {

ItemClickBox::ItemClickBox(const AppLocalizations& t, bool openDetail,
                           std::function<void(bool)> onChanged, QWidget* parent)
    : QComboBox(parent) {
  setObjectName(QStringLiteral("itemClickBox"));
  setFixedWidth(164);
  setMinimumHeight(40);
  addItem(t.copyItem(), false);
  addItem(t.openDetailPage(), true);
  setCurrentIndex(openDetail ? 1 : 0);
  setEnabled(bool(onChanged));
  setFocusPolicy(Qt::TabFocus);
  const SettingsTheme& look = Theme::of(this).settings;
  // Arguments fill by number: %1 border, %2 text, %3 disabled text, %4 background, %5 pixel size;
  // the 28-pixel right padding keeps the text clear of the chevron.
  setStyleSheet(
      QStringLiteral("QComboBox { background: %4; border: 1px solid %1; border-radius: 8px;"
                     " padding: 0 28px 0 12px; font-size: %5px; color: %2; }"
                     "QComboBox:disabled { color: %3; }"
                     "QComboBox::drop-down { border: none; width: 0px; }"
                     "QComboBox::down-arrow { image: none; width: 0px; }")
          .arg(look.buttonBorder.name(), look.listText.colour.name(), look.muted.name(),
               look.card.name(), QString::number(look.listText.pixelSize)));
  auto* chevron =
      new DoDovuView(Icon::outline(QStringLiteral("chevronDown")), 16, look.tileIcon, this);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(this);
  // The stretch and the 10-pixel right margin place the chevron at the right end, inside the
  // padding.
  layout->setContentsMargins(0, 0, 10, 0);
  layout->addStretch(1);
  layout->addWidget(chevron, 0, Qt::AlignVCenter);
  if (onChanged)
    connect(this, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
      const QVariant value = itemData(index);
      // A choice without a value is ignored.
      if (value.isValid()) onChanged(value.toBool());
    });
}

void ItemClickBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  // Painted after the base class so the mark lies on top, inset by one pixel on each side.
  paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 7.5);
}

}  // namespace quillet
