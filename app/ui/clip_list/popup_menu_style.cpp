#include "app/ui/clip_list/popup_menu_style.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "app/ui/support/theme.h"

namespace quillet {
namespace {

constexpr int kStartPadding = 16;
constexpr int kEndPadding = 24;
constexpr int kVerticalPadding = 4;

// Lays out and paints the items itself: the toolkit's styles reserve an icon
// column of their own size in every item and put a gap of their choosing
// after it.
class PopupMenuStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_SmallIconSize:
        return kPopupMenuIconSize;
      case PM_MenuPanelWidth:
        return 1;
      case PM_MenuHMargin:
        return 0;
      case PM_MenuVMargin:
        return kVerticalPadding;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator)
      return QProxyStyle::sizeFromContents(type, option, size, widget);
    const int text = item->fontMetrics.horizontalAdvance(item->text);
    return QSize(textStart(*item) + text + kEndPadding, kPopupMenuItemHeight);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
      const ClipListTheme& style = Theme::of(widget).clipList;
      painter->fillRect(option->rect, style.menuBackground);
      painter->setPen(style.menuBorder);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect rect = item->rect;
    const bool selected = item->state & State_Selected;
    const ClipListTheme& style = Theme::of(widget).clipList;
    painter->fillRect(rect, selected ? style.menuSelected : style.menuBackground);
    if (!item->icon.isNull()) {
      const QRect icon(rect.left() + kStartPadding,
                       rect.top() + (rect.height() - kPopupMenuIconSize) / 2, kPopupMenuIconSize,
                       kPopupMenuIconSize);
      item->icon.paint(painter, icon);
    }
    painter->setFont(item->font);
    painter->setPen(style.menuText);
    const QRect text = rect.adjusted(textStart(*item), 0, -kEndPadding, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, item->text);
  }

 private:
  // The label follows the icon 8 pixels after it, or starts at the padding.
  static int textStart(const QStyleOptionMenuItem& item) {
    return kStartPadding + (item.icon.isNull() ? 0 : kPopupMenuIconSize + kPopupMenuIconGap);
  }
};

}  // namespace

void stylePopupMenu(QMenu* menu) {
  // One style serves every menu: the style holds no state, and a new proxy
  // would build and polish a whole base style for each menu opened.
  static QPointer<PopupMenuStyle> shared;
  if (!shared) {
    shared = new PopupMenuStyle;
    shared->setParent(QCoreApplication::instance());
  }
  menu->setStyle(shared);
}

}  // namespace quillet
