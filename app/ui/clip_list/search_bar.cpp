// The top row of the clip list: the search field, the main menu and the
// clear-all dialog.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/l10n/app_localizations.h"
#include "app/platform/engine_binding.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/popup_menu_style.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/text_button.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"

namespace quillet {

namespace {

constexpr int kSearchBarHeight = 50;
const QColor kSearchFill(0xEE, 0xEE, 0xEF);

QIcon outlineIcon(const QString& name, qreal size, const QColor& colour, const QWidget* widget) {
  return QIcon(iconPixmap(Icon::outline(name), size, colour, widget->devicePixelRatioF()));
}

}  // namespace

const AppLocalizations& ClipListPageState::texts() const {
  return UiScope::localizationsOf(page_);
}

QWidget* ClipListPageState::buildSearchBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("searchBar"));
  bar->setFixedHeight(kSearchBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 7, 8, 7);
  row->setSpacing(10);

  auto* field = new QLineEdit(bar);
  field->setObjectName(QStringLiteral("searchField"));
  field->setFont(Theme::of(parent).font(field->font(), 14));
  field->addAction(outlineIcon(QStringLiteral("search"), 18, Qt::darkGray, bar),
                   QLineEdit::LeadingPosition);
  field->setFrame(false);
  field->setStyleSheet(
      QStringLiteral("QLineEdit#searchField { background: %1; border: none; border-radius: 18px;"
                     " padding: 0 12px 0 4px; }")
          .arg(kSearchFill.name()));
  field->setMinimumHeight(kSearchBarHeight - 14);
  field->setText(searchController.text());
  // The field and the controller follow each other; the guard keeps an echo
  // from moving the cursor.
  QObject::connect(field, &QLineEdit::textEdited, &searchController, &TextController::setText);
  QObject::connect(&searchController, &TextController::changed, field, [this, field] {
    if (field->text() != searchController.text()) field->setText(searchController.text());
  });
  row->addWidget(field, 1);

  auto* menuButton = new QToolButton(bar);
  menuButton->setObjectName(QStringLiteral("mainMenuButton"));
  menuButton->setAutoRaise(true);
  menuButton->setIcon(outlineIcon(QStringLiteral("moreVertical"), 20, Qt::black, bar));
  menuButton->setIconSize(QSize(20, 20));
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  auto* menu = new QMenu(menuButton);
  menu->setObjectName(QStringLiteral("mainMenu"));
  stylePopupMenu(menu);
  const auto add = [&](MenuAction action, const QString& icon, const QString& objectName) {
    QAction* item = menu->addAction(outlineIcon(icon, kPopupMenuIconSize, Qt::black, bar), {});
    item->setObjectName(objectName);
    QObject::connect(item, &QAction::triggered, this, [this, action] {
      // Queued: the menu has closed before a dialog opens or the page goes.
      QMetaObject::invokeMethod(
          this, [this, action] { onMenuAction(action); }, Qt::QueuedConnection);
    });
    return item;
  };
  QAction* setting =
      add(MenuAction::setting, QStringLiteral("settings"), QStringLiteral("settingAction"));
  QAction* clear = add(MenuAction::clear, QStringLiteral("trash"), QStringLiteral("clearAction"));
  QAction* quit = add(MenuAction::quit, QStringLiteral("power"), QStringLiteral("quitAction"));
  menuButton->setMenu(menu);
  row->addWidget(menuButton);
  UiScope::follow(bar, [bar, field, setting, clear, quit] {
    const AppLocalizations& t = UiScope::localizationsOf(bar);
    field->setPlaceholderText(t.searchHint());
    setting->setText(t.menuSetting());
    clear->setText(t.menuClear());
    quit->setText(t.menuQuit());
  });
  return bar;
}

void ClipListPageState::onSearchControllerChanged() {
  // The field's text is the filter, an empty one included: emptying the
  // field shows the whole list of the selected folder again.
  const QString& text = searchController.text();
  if (text == searchText) return;
  searchText = text;
  Q_EMIT changed();
}

void ClipListPageState::onMenuAction(MenuAction action) {
  switch (action) {
    case MenuAction::setting:
      if (Navigator* navigator = Navigator::of(page_))
        navigator->pushNamed(QStringLiteral("setting"));
      break;
    case MenuAction::clear:
      clearAll();
      break;
    case MenuAction::quit:
      if (engine::EngineContext* engine = boundEngine())
        engine->requestAppExit(0);
      else
        appLogger().warning(QStringLiteral("quit: no engine to ask"));
      break;
  }
}

void ClipListPageState::clearAll() {
  auto* dialog = new AlertDialog(page_);
  dialog->setObjectName(QStringLiteral("clearAllDialog"));
  dialog->setBarrierDismissible(false);
  dialog->setTitle(texts().clearAllTitle());
  dialog->setMessage(texts().clearAllBody());
  dialog->addAction(texts().cancel(), Qt::gray, [dialog] { dialog->reject(); })
      ->setObjectName(QStringLiteral("cancelButton"));
  dialog
      ->addAction(texts().confirm(), Qt::red,
                  [this, dialog] {
                    if (clipRepo) detach(clipRepo->clear());
                    dialog->accept();
                  })
      ->setObjectName(QStringLiteral("confirmButton"));
  dialog->open();
}

}  // namespace quillet
