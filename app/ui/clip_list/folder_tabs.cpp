/*
 * Builds the folder tabs of the clip list from ClipListPageState and opens the folder dialogs. The
 * constructor builds once unconditionally. After that, each changed() of the state rebuilds only
 * when the folder list or the selection differs from the copies in shownFolders_ and
 * shownSelection_. Each tab forwards taps and long presses to the state. The static dialog
 * functions send their renames and deletes back to the state.
 */
#include "app/ui/clip_list/folder_tabs.h"

#include <QLineEdit>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/folder_tab.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

FolderTabs::FolderTabs(ClipListPageState& state, QWidget* parent)
    : FolderTabStrip(parent), state_(state) {
  connect(&state_, &ClipListPageState::changed, this, [this] { rebuild(false); });
  // Forced, because the shown copies start empty with no selection; an equally empty state would
  // otherwise return early and no tabs would ever be set.
  rebuild(true);
}

void FolderTabs::rebuild(bool force) {
  // Other changes of the state leave the existing tab widgets, and so the strip's scroll offset,
  // untouched.
  if (!force && shownFolders_ == state_.folders && shownSelection_ == state_.selectedFolderId)
    return;
  shownFolders_ = state_.folders;
  shownSelection_ = state_.selectedFolderId;
  QList<QWidget*> tabs;
  // The state is the context of each connection below, so the connections end when the state is
  // destroyed; `folder` is captured by value, as it was when the tabs were built.
  ClipListPageState* state = &state_;
  for (const Folder& folder : std::as_const(shownFolders_)) {
    auto* tab = new FolderTab(folder, folder.id() == shownSelection_);
    connect(tab, &FolderTab::tapped, state, [state, id = folder.id()] { state->selectFolder(id); });
    connect(tab, &FolderTab::longPressed, state,
            [state, folder] { state->showFolderOptions(folder); });
    tabs.append(tab);
  }
  setTabs(tabs);
}

void FolderTabs::showFolderOptions(ClipListPageState& state, Folder folder) {
  // The actions capture `state` by reference, so the state must outlive the open dialog.
  auto* dialog = new AlertDialog(state.page());
  dialog->setObjectName(QStringLiteral("folderOptionsDialog"));
  dialog->setTitle(folder.name());
  dialog->setBarrierDismissible(true);
  const AppLocalizations& t = UiScope::localizationsOf(state.page());
  const ClipListTheme& style = Theme::of(state.page()).clipList;
  dialog->addAction(t.rename(), [&state, dialog, folder] {
    // The options dialog is accepted before the state is asked to open the rename dialog.
    dialog->accept();
    state.showRenameFolderDialog(folder);
  });
  dialog->addAction(t.delete_(), style.destructiveAction, [&state, dialog, folder] {
    dialog->accept();
    state.deleteFolder(folder);
  });
  dialog->addAction(t.cancel(), style.dismissAction, [dialog] { dialog->reject(); });
  dialog->open();
}

void FolderTabs::showRenameFolderDialog(ClipListPageState& state, Folder folder) {
  auto* dialog = new AlertDialog(state.page());
  dialog->setObjectName(QStringLiteral("renameFolderDialog"));
  const AppLocalizations& t = UiScope::localizationsOf(state.page());
  const ClipListTheme& style = Theme::of(state.page()).clipList;
  dialog->setTitle(t.renameFolder());
  auto* field = new QLineEdit(folder.name());
  field->setObjectName(QStringLiteral("folderNameField"));
  field->setPlaceholderText(t.folderName());
  dialog->setBody(field);
  dialog->addAction(t.cancel(), style.dismissAction, [dialog] { dialog->reject(); });
  dialog->addAction(t.save(), [&state, dialog, field, folder] {
    // Surrounding whitespace is trimmed before the name is handed to the state.
    const QString name = field->text().trimmed();
    dialog->accept();
    state.renameFolder(folder, name);
  });
  dialog->open();
  // Focus is given after open(), so the field takes typing once the dialog is shown.
  field->setFocus();
}

}  // namespace quillet
