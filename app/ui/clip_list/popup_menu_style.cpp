#include "app/ui/clip_list/popup_menu_style.h"

#include <QMenu>

namespace quillet {

void stylePopupMenu(QMenu* menu) {
  menu->setStyleSheet(
      QStringLiteral("QMenu { background: white; border: 1px solid #E1E3E6; padding: 4px 0; }"
                     "QMenu::item { height: %1px; padding: 0 24px 0 12px; color: black; }"
                     "QMenu::item:selected { background: #EEEEEF; }"
                     "QMenu::icon { padding-left: 16px; }")
          .arg(kPopupMenuItemHeight));
}

}  // namespace quillet
