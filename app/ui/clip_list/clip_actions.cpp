// Copying clips back, the context menu of a row with its move-to-folder
// dialog, links and opening a clip.
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QUrl>

#include <algorithm>

#include "app/image/image_clipboard.h"
#include "app/l10n/app_localizations.h"
#include "app/model/clip_priority.h"
#include "app/platform/method_channel.h"
#include "app/plugins/text_clipboard.h"
#include "app/plugins/url_launcher.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/clip_list/popup_menu_style.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/navigator.h"
#include "app/util/logger.h"

namespace quillet {

namespace {

QString optionName(std::optional<MenuOption> option) {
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
  return {};
}

// The object name of a menu item, for tests and tools that drive the menu.
QString optionObjectName(MenuOption option) {
  return optionName(option).mid(QStringLiteral("MenuOption.").size()) + QStringLiteral("Action");
}

}  // namespace

Task<void> ClipListPageState::copy(Clip clip, int index) {
  QPointer<ClipListPageState> self(this);
  if (clip.isImage()) {
    try {
      const QByteArray png = co_await services_->imageSync().copyablePng(clip);
      co_await ImageClipboard::writePng(png);
    } catch (...) {
      appLogger().error(QStringLiteral("Failed to copy image clip: ") +
                        errorWithTrace(std::current_exception()));
      co_return;
    }
    if (self && self->mounted_) {
      self->copiedIndex = index;
      Q_EMIT self->changed();
    }
    co_return;
  }
  const std::optional<QString> content = clip.content();
  if (!content || content->isEmpty()) co_return;
  // Recorded before the write, so that the clipboard change the write causes
  // is recognised by the intake and not stored again.
  const auto record = std::make_shared<const SelfCopiedText>(SelfCopiedText{*content});
  lastSelfCopied = record;
  try {
    co_await services_->textClipboard.setText(*content);
  } catch (...) {
    if (self && self->lastSelfCopied == record) self->lastSelfCopied = nullptr;
    throw;
  }
  appLogger().debug(QStringLiteral("copied"));
  if (self && self->mounted_) {
    self->copiedIndex = index;
    Q_EMIT self->changed();
  }
}

namespace {

// Menus keep this far from the window's edges.
constexpr int kMenuWindowMargin = 8;

}  // namespace

QPoint contextMenuPosition(const QPoint& pointer, const QSize& menu, const QRect& window) {
  if (window.isEmpty()) return pointer;
  // The top-left corner at the pointer, moved back inside the window where
  // the menu would cross its end or bottom edge.
  const auto fit = [](int wanted, int size, int low, int high) {
    return std::max(low + kMenuWindowMargin, std::min(wanted, high - kMenuWindowMargin - size));
  };
  return QPoint(fit(pointer.x(), menu.width(), window.left(), window.left() + window.width()),
                fit(pointer.y(), menu.height(), window.top(), window.top() + window.height()));
}

void ClipListPageState::showContextMenu(const QPoint& globalPosition, Clip clip, int index) {
  const std::optional<QString> link = clipLink(clip);

  auto* menu = new QMenu(page_);
  menu->setObjectName(QStringLiteral("clipContextMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  stylePopupMenu(menu);
  const auto add = [menu](MenuOption option, const QString& label, const QIcon& icon = {}) {
    QAction* action = menu->addAction(icon, label);
    action->setObjectName(optionObjectName(option));
    action->setData(int(option));
  };
  const AppLocalizations& t = texts();
  const bool pinned = clip.priority() == ClipPriority::kPinned;
  const qreal dpr = page_ ? page_->devicePixelRatioF() : qApp->devicePixelRatio();
  const QIcon thumbtack(iconPixmap(pinned ? Icon::filled(QStringLiteral("thumbtack"))
                                          : Icon::outline(QStringLiteral("thumbtack")),
                                   kPopupMenuIconSize, Qt::black, dpr));
  add(MenuOption::copy, t.copy());
  add(MenuOption::togglePin, pinned ? t.unpin() : t.pin(), thumbtack);
  if (link) add(MenuOption::openLink, t.openLink());
  if (!clip.isImage()) add(MenuOption::edit, t.edit());
  if (!folders.isEmpty()) add(MenuOption::moveToFolder, t.moveToFolder());
  add(MenuOption::delete_, t.delete_());

  // The choice is acted on once the menu has closed: triggered() comes right
  // after aboutToHide(), so the queued call sees it.
  auto chosen = std::make_shared<std::optional<MenuOption>>();
  connect(menu, &QMenu::triggered, this,
          [chosen](QAction* action) { *chosen = MenuOption(action->data().toInt()); });
  connect(menu, &QMenu::aboutToHide, this, [this, chosen, clip, index, link] {
    QMetaObject::invokeMethod(
        this,
        [this, chosen, clip, index, link] {
          appLogger().debug(QStringLiteral("user select: ") + optionName(*chosen));
          if (!*chosen) return;
          switch (**chosen) {
            case MenuOption::copy:
              detach(copy(clip, index));
              detach(ChannelMessanger::sendMessage(QStringLiteral("dismiss")));
              break;
            case MenuOption::togglePin:
              detach(clipRepo->update(
                  clip.copyWith({.priority = ClipPriority::toggledValue(clip.priority())})));
              break;
            case MenuOption::openLink:
              detach(openUrl(*link));
              break;
            case MenuOption::edit:
              editClip(clip);
              break;
            case MenuOption::moveToFolder:
              showMoveToFolderDialog(clip);
              break;
            case MenuOption::delete_:
              detach(clipRepo->dropToRecycle(clip));
              break;
          }
        },
        Qt::QueuedConnection);
  });
  menu->popup(contextMenuPosition(globalPosition, menu->sizeHint(),
                                  page_ ? page_->window()->geometry() : QRect()));
}

void ClipListPageState::showMoveToFolderDialog(Clip clip) {
  auto* dialog = new AlertDialog(page_);
  dialog->setObjectName(QStringLiteral("moveToFolderDialog"));
  dialog->setBarrierDismissible(true);
  dialog->setTitle(texts().moveToFolder());
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("folderList"));
  list->setFrameShape(QFrame::NoFrame);
  list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  for (const Folder& folder : folders) {
    auto* item = new QListWidgetItem(list);
    item->setData(Qt::UserRole, folder.id());
    item->setSizeHint(QSize(0, kPopupMenuItemHeight));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(folder.name()), 1);
    if (clip.folderId() == folder.id()) {
      auto* check = new DoDovuView(Icon::outline(QStringLiteral("check")), 20);
      check->setObjectName(QStringLiteral("currentFolderCheck"));
      layout->addWidget(check);
    }
    list->setItemWidget(item, row);
  }
  connect(list, &QListWidget::itemClicked, dialog, [this, dialog, clip](QListWidgetItem* item) {
    const qint64 folderId = item->data(Qt::UserRole).toLongLong();
    if (clipRepo) detach(clipRepo->update(clip.copyWith({.folderId = folderId})));
    dialog->accept();
  });
  dialog->setBody(list);
  dialog->open();
}

void ClipListPageState::editClip(Clip clip) {
  Navigator* navigator = Navigator::of(page_);
  if (navigator == nullptr || !clipPageFactory) return;
  navigator->push(QStringLiteral("clip_edit"), clipPageFactory(std::move(clip)));
}

Task<void> ClipListPageState::openUrl(QString link) {
  const QUrl url(link, QUrl::TolerantMode);
  if (!url.isValid()) {
    appLogger().warning(
        [&]() -> QString { return QStringLiteral("invalid url: ") + textForLog(link); });
    co_return;
  }
  try {
    if (co_await services_->urlLauncher.launchUrl(url)) {
      detach(ChannelMessanger::sendMessage(QStringLiteral("dismiss")));
    } else {
      appLogger().warning(QStringLiteral("failed to launch url: ") + link);
    }
  } catch (...) {
    appLogger().error(QStringLiteral("open url error: ") + describeError(std::current_exception()));
  }
}

}  // namespace quillet
