/*
 * Builds the top row of the clip list: a rounded search field kept in step with the state's
 * searchController, and a tool button whose menu turns Setting, Clear and Quit into MenuAction
 * calls on the state. A menu choice is queued, so the state handles it after the menu has closed.
 * The placeholder and the menu labels are assigned inside a UiScope::follow callback rather than
 * at construction. showClearAllDialog builds the confirmation that clears the clip repository.
 */
#include "app/ui/clip_list/search_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/popup_menu_style.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/text_button.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

namespace {

constexpr int kSearchBarHeight = 50;

// The pixmap is rendered at the widget's device pixel ratio, so the icon is drawn at the screen's
// real pixel density.
QIcon outlineIcon(const QString& name, qreal size, const QColor& colour, const QWidget* widget) {
  return QIcon(iconPixmap(Icon::outline(name), size, colour, widget->devicePixelRatioF()));
}

}  // namespace

SearchBar::SearchBar(ClipListPageState& state, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("searchBar"));
  setFixedHeight(kSearchBarHeight);
  auto* row = new QHBoxLayout(this);
  // Vertical margins of 7 on the 50-pixel row leave 36 pixels, the field's minimum height of 50 -
  // 14 below, and twice its 18px corner radius, which rounds its ends fully.
  row->setContentsMargins(12, 7, 8, 7);
  row->setSpacing(10);

  const Theme& theme = Theme::of(this);
  const ClipListTheme& style = theme.clipList;
  auto* field = new QLineEdit(this);
  field->setObjectName(QStringLiteral("searchField"));
  field->setFont(theme.font(field->font(), style.searchTextPixelSize));
  field->addAction(outlineIcon(QStringLiteral("search"), 18, style.searchIcon, this),
                   QLineEdit::LeadingPosition);
  field->setFrame(false);
  field->setStyleSheet(
      QStringLiteral("QLineEdit#searchField { background: %1; border: none; border-radius: 18px;"
                     " padding: 0 12px 0 4px; }")
          .arg(style.searchFill.name()));
  field->setMinimumHeight(kSearchBarHeight - 14);
  // The field starts with the controller's current text rather than empty.
  field->setText(state.searchController.text());
  // The field and the controller follow each other; the guard keeps an echo
  // from moving the cursor.
  TextController* controller = &state.searchController;
  // textEdited fires only for user edits, not for setText(), so an update coming from the
  // controller is not sent back to it.
  connect(field, &QLineEdit::textEdited, controller, &TextController::setText);
  connect(controller, &TextController::changed, field, [controller, field] {
    if (field->text() != controller->text()) field->setText(controller->text());
  });
  row->addWidget(field, 1);

  auto* menuButton = new QToolButton(this);
  menuButton->setObjectName(QStringLiteral("mainMenuButton"));
  menuButton->setAutoRaise(true);
  menuButton->setIcon(outlineIcon(QStringLiteral("moreVertical"), 20, style.menuIcon, this));
  menuButton->setIconSize(QSize(20, 20));
  // InstantPopup opens the menu on press; the style sheet hides the arrow indicator the button
  // would otherwise draw.
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  auto* menu = new QMenu(menuButton);
  menu->setObjectName(QStringLiteral("mainMenu"));
  stylePopupMenu(menu);
  // Items are added with an empty label; their texts are set in the UiScope::follow callback
  // below.
  const auto add = [&](MenuAction action, const QString& icon, const QString& objectName) {
    QAction* item =
        menu->addAction(outlineIcon(icon, kPopupMenuIconSize, style.menuIcon, this), {});
    item->setObjectName(objectName);
    ClipListPageState* target = &state;
    // The state is the connection's context, so the action stops reaching it once the state is
    // destroyed.
    connect(item, &QAction::triggered, target, [target, action] {
      // Queued: the menu has closed before a dialog opens or the page goes.
      QMetaObject::invokeMethod(
          target, [target, action] { target->onMenuAction(action); }, Qt::QueuedConnection);
    });
    return item;
  };
  QAction* setting =
      add(MenuAction::setting, QStringLiteral("settings"), QStringLiteral("settingAction"));
  QAction* clear = add(MenuAction::clear, QStringLiteral("trash"), QStringLiteral("clearAction"));
  QAction* quit = add(MenuAction::quit, QStringLiteral("power"), QStringLiteral("quitAction"));
  menuButton->setMenu(menu);
  row->addWidget(menuButton);
  // The placeholder and the three menu labels are all taken from the localizations of this
  // widget's scope.
  UiScope::follow(this, [this, field, setting, clear, quit] {
    const AppLocalizations& t = UiScope::localizationsOf(this);
    field->setPlaceholderText(t.searchHint());
    setting->setText(t.menuSetting());
    clear->setText(t.menuClear());
    quit->setText(t.menuQuit());
  });
}

void SearchBar::showClearAllDialog(ClipListPageState& state) {
  auto* dialog = new AlertDialog(state.page());
  const AppLocalizations& t = UiScope::localizationsOf(state.page());
  const ClipListTheme& style = Theme::of(state.page()).clipList;
  dialog->setObjectName(QStringLiteral("clearAllDialog"));
  dialog->setBarrierDismissible(false);
  dialog->setTitle(t.clearAllTitle());
  dialog->setMessage(t.clearAllBody());
  // The object names let both buttons be looked up by name.
  dialog->addAction(t.cancel(), style.dismissAction, [dialog] { dialog->reject(); })
      ->setObjectName(QStringLiteral("cancelButton"));
  dialog
      ->addAction(t.confirm(), style.destructiveAction,
                  [&state, dialog] {
                    // Without a repository Confirm only closes the dialog; the clear() result is
                    // handed to detach() rather than awaited, so the dialog is accepted right
                    // after the clear starts.
                    if (state.clipRepo) detach(state.clipRepo->clear());
                    dialog->accept();
                  })
      ->setObjectName(QStringLiteral("confirmButton"));
  dialog->open();
}

}  // namespace quillet
