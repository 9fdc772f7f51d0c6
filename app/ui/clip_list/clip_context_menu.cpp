/*
 * Builds a clip's context menu and the move-to-folder dialog, and keeps a menu inside its window.
 * The constructor adds an action for each option that applies to the clip, tagging it with the
 * option as data and an object name. The option chosen is recorded on triggered and carried out by
 * a call queued from aboutToHide, which sends it to the page state's copy, repository, link, edit
 * or folder-dialog methods. The folder dialog lists the state's folders, marks the clip's current
 * one and updates the clip's folder on a click.
 */
#include "app/ui/clip_list/clip_context_menu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

#include "app/l10n/app_localizations.h"
#include "app/model/clip_priority.h"
#include "app/platform/method_channel.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/clip_list/popup_menu_style.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"

namespace quillet {

namespace {

QString optionName(std::optional<MenuOption> option) {
  // Used for log lines and, through optionObjectName(), for object names. No choice logs "null".
  if (!option) return QStringLiteral("null");
  switch (*option) {
    case MenuOption::copy:
      return QStringLiteral("MenuOption.copy");
    case MenuOption::togglePin:
      return QStringLiteral("MenuOption.togglePin");
    case MenuOption::openLink:
      return QStringLiteral("MenuOption.openLink");
    case MenuOption::edit:
      return QStringLiteral("MenuOption.edit");
    case MenuOption::moveToFolder:
      return QStringLiteral("MenuOption.moveToFolder");
    case MenuOption::delete_:
      return QStringLiteral("MenuOption.delete");
  }
  // Reached only for a value outside the enum's named ones.
  return {};
}

// The object name of a menu item, for tests and tools that drive the menu.
QString optionObjectName(MenuOption option) {
  // "MenuOption.delete" becomes "deleteAction", and togglePin becomes "togglePinAction".
  return optionName(option).mid(QStringLiteral("MenuOption.").size()) + QStringLiteral("Action");
}

// Menus keep this far from the window's edges.
constexpr int kMenuWindowMargin = 8;

}  // namespace

QPoint contextMenuPosition(const QPoint& pointer, const QSize& menu, const QRect& window) {
  // With no window to fit into (no page), the menu opens exactly at the pointer.
  if (window.isEmpty()) return pointer;
  // The top-left corner at the pointer, moved back inside the window where
  // the menu would cross its end or bottom edge.
  const auto fit = [](int wanted, int size, int low, int high) {
    // With window left 0, width 800, menu width 200 and pointer x 700: min(700, 800-8-200=592)
    // gives 592, and max(8, 592) keeps 592. For a menu wider than the window the low margin wins,
    // since max is applied last.
    return std::max(low + kMenuWindowMargin, std::min(wanted, high - kMenuWindowMargin - size));
  };
  return QPoint(fit(pointer.x(), menu.width(), window.left(), window.left() + window.width()),
                fit(pointer.y(), menu.height(), window.top(), window.top() + window.height()));
}

ClipContextMenu::ClipContextMenu(ClipListPageState& state, Clip clip, int index)
    : QMenu(state.page()) {
  const std::optional<QString> link = clipLink(clip);
  setObjectName(QStringLiteral("clipContextMenu"));
  setAttribute(Qt::WA_DeleteOnClose);
  stylePopupMenu(this);
  const auto add = [this](MenuOption option, const QString& label, const QIcon& icon = {}) {
    QAction* action = addAction(icon, label);
    action->setObjectName(optionObjectName(option));
    action->setData(int(option));
  };
  QWidget* page = state.page();
  const AppLocalizations& t = UiScope::localizationsOf(page);
  const bool pinned = clip.priority() == ClipPriority::kPinned;
  // Uses the application-wide ratio when the state has no page.
  const qreal dpr = page ? page->devicePixelRatioF() : qApp->devicePixelRatio();
  const QIcon thumbtack(iconPixmap(pinned ? Icon::filled(QStringLiteral("thumbtack"))
                                          : Icon::outline(QStringLiteral("thumbtack")),
                                   kPopupMenuIconSize, Theme::of(page).clipList.menuIcon, dpr));
  add(MenuOption::copy, t.copy());
  add(MenuOption::togglePin, pinned ? t.unpin() : t.pin(), thumbtack);
  // Open link appears only with a link, edit only for a non-image clip, and move only when there
  // are folders.
  if (link) add(MenuOption::openLink, t.openLink());
  if (!clip.isImage()) add(MenuOption::edit, t.edit());
  if (!state.folders.isEmpty()) add(MenuOption::moveToFolder, t.moveToFolder());
  add(MenuOption::delete_, t.delete_());

  // The choice is acted on once the menu has closed: triggered() comes right
  // after aboutToHide(), so the queued call sees it.
  auto chosen = std::make_shared<std::optional<MenuOption>>();
  ClipListPageState* target = &state;
  // `target` is the context, so Qt drops these connections once the page state is destroyed.
  connect(this, &QMenu::triggered, target,
          [chosen](QAction* action) { *chosen = MenuOption(action->data().toInt()); });
  connect(this, &QMenu::aboutToHide, target, [target, chosen, clip, index, link] {
    // invokeMethod with `target` as context drops the call if the state is destroyed before the
    // queue runs it.
    QMetaObject::invokeMethod(
        target,
        [target, chosen, clip, index, link] {
          appLogger().debug(QStringLiteral("user select: ") + optionName(*chosen));
          // The menu closed without a choice: this is logged as "null", and nothing else happens.
          if (!*chosen) return;
          switch (**chosen) {
            case MenuOption::copy:
              detach(target->copy(clip, index));
              // Sends "dismiss" right away, without waiting for the copy to finish.
              detach(ChannelMessanger::sendMessage(QStringLiteral("dismiss")));
              break;
            case MenuOption::togglePin:
              detach(target->clipRepo->update(
                  clip.copyWith({.priority = ClipPriority::toggledValue(clip.priority())})));
              break;
            case MenuOption::openLink:
              // `link` holds a value here, because openLink is added only when the clip has a
              // link.
              detach(target->openUrl(*link));
              break;
            case MenuOption::edit:
              target->editClip(clip);
              break;
            case MenuOption::moveToFolder:
              target->showMoveToFolderDialog(clip);
              break;
            case MenuOption::delete_:
              // Deleting goes through dropToRecycle.
              detach(target->clipRepo->dropToRecycle(clip));
              break;
          }
        },
        Qt::QueuedConnection);
  });
}

void ClipContextMenu::popupAt(const QPoint& globalPosition) {
  QWidget* page = parentWidget();
  // The pointer and the top-level window's geometry are both in screen coordinates, so the fit
  // compares like with like.
  popup(
      contextMenuPosition(globalPosition, sizeHint(), page ? page->window()->geometry() : QRect()));
}

void ClipContextMenu::showMoveToFolderDialog(ClipListPageState& state, Clip clip) {
  auto* dialog = new AlertDialog(state.page());
  dialog->setObjectName(QStringLiteral("moveToFolderDialog"));
  dialog->setBarrierDismissible(true);
  dialog->setTitle(UiScope::localizationsOf(state.page()).moveToFolder());
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("folderList"));
  list->setFrameShape(QFrame::NoFrame);
  list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  for (const Folder& folder : state.folders) {
    auto* item = new QListWidgetItem(list);
    // The folder id is kept in UserRole and read back on a click.
    item->setData(Qt::UserRole, folder.id());
    item->setSizeHint(QSize(0, kPopupMenuItemHeight));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(folder.name()), 1);
    // Only the clip's current folder gets the check mark.
    if (clip.folderId() == folder.id()) {
      auto* check = new DoDovuView(Icon::outline(QStringLiteral("check")), 20);
      check->setObjectName(QStringLiteral("currentFolderCheck"));
      layout->addWidget(check);
    }
    list->setItemWidget(item, row);
  }
  // A click on any folder, the current one included, writes the update and closes the dialog.
  connect(list, &QListWidget::itemClicked, dialog, [&state, dialog, clip](QListWidgetItem* item) {
    const qint64 folderId = item->data(Qt::UserRole).toLongLong();
    // Without a repository nothing is written, but the dialog still closes.
    if (state.clipRepo) detach(state.clipRepo->update(clip.copyWith({.folderId = folderId})));
    dialog->accept();
  });
  dialog->setBody(list);
  dialog->open();
}

}  // namespace quillet
