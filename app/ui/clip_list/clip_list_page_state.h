// ClipListPageState: the state of the clip list screen, the main screen of
// the pop-up window, and everything its parts share.
//
// It owns the live lists of clips and folders, the selected folder, the search
// text, the copied and the hovered row, the item-click preference and the
// clipboard intake (its change counter, the last text the app copied). It emits
// changed() whenever something the screen draws from it has changed; widgets
// read the fields and repaint. It can be driven without widgets (tests do);
// what opens dialogs, menus or pages needs the page (setPage) as its anchor.
//
// Life: initState() connects it to the store, the cloud observers, the
// preferences (their channel and their store) and the clipboard watcher;
// dispose() disconnects all of them (the destructor calls it when initState()
// ran and dispose() did not).
// Work it starts and does not wait for ends quietly once the state is gone,
// except a clipboard image or text that has passed its last currency check:
// that is stored whatever happens to the screen (with no copy feedback once
// the screen has gone).
//
// Rows are addressed by their position in the filtered list as shown (-1 for
// none), not by clip identity.
//
// Where the operations live:
//   clip_list_page_state.cpp   start and end, preferences, the search text
//                              and the filter, folder selection, cloud
//                              observers
//   clipboard_changes.cpp      onClipboardChanged, isCurrent,
//                              playClipboardFeedback (they hand over to
//                              ClipboardIntake, app/services), the
//                              save-failure notice
//   clip_actions.cpp           copy, links, edit, tap and detail, image
//                              preview, main-menu choices
//   folder_actions.cpp         selecting, renaming and deleting a folder
//   clip_list_page_widgets.cpp the build and show operations, each handing
//                              over to its piece's widget class: SearchBar
//                              (search_bar.h: the search row, the main menu,
//                              the clear-all dialog), FolderTabs
//                              (folder_tabs.h: the tabs, the folder options
//                              and rename dialogs), ClipListRows
//                              (clip_list_rows.h: the list area and its
//                              rows), ClipContextMenu (clip_context_menu.h:
//                              the context menu, the move-to-folder dialog)
// Everything runs on the event-loop thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/image/image_load.h"
#include "app/model/clip.h"
#include "app/model/folder.h"
#include "app/plugins/clipboard_watcher.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/services/app_services.h"
#include "app/services/clipboard_intake.h"
#include "app/ui/clip_list/text_controller.h"
#include "app/ui/support/stream_bridge.h"
#include "core/stream.h"
#include "core/task.h"

class QAbstractItemDelegate;
class QPoint;
class QUrl;

namespace quillet {

class AppLocalizations;
class Database;
class Preferences;

namespace detail {
template <typename S>
struct StreamValue;
template <typename T>
struct StreamValue<Stream<T>> {
  using type = T;
};
}  // namespace detail

// One value of the clip live list: the listed clips in display order.
using ListedClips =
    typename detail::StreamValue<decltype(std::declval<ClipReop&>().clipsStream())>::type;

// The items of the context menu of a row.
enum class MenuOption { copy, togglePin, openLink, edit, moveToFolder, delete_ };
// The items of the main menu.
enum class MenuAction { clear, setting, quit };

class ClipListPageState : public QObject,
                          public ClipboardListener,
                          private ClipboardIntake::Screen {
  Q_OBJECT

 public:
  // Over the app's services: its opened local database (the stores are
  // made by initState()) and its plug-in clients.
  explicit ClipListPageState(std::shared_ptr<AppServices> services, QObject* parent = nullptr);
  ~ClipListPageState() override;

  // ---- fields --------------------------------------------------------------

  // The live list of listed clips (state 0, pinned first, then newest first):
  // one subscription to the store that every listener of the screen shares
  // through its changed() signal. Nothing attached until initState(). Until
  // the store has read the whole list it holds the list's first
  // kFirstListedRows clips, read apart, so that the window shows the top of a
  // long history at once (newest_first_clip_list.h).
  StreamSnapshot<ListedClips> liveClips;
  static constexpr qsizetype kFirstListedRows = 50;
  // Whether liveClips has held the whole list yet: until then a filter that
  // leaves no row among the first rows proves nothing about the rest.
  bool wholeListCame() const { return wholeListCame_; }
  int copiedIndex = -1;                  // the row that shows the done mark
  int hoveredIndex = -1;                 // the hovered row
  std::optional<ClipReop> clipRepo;      // made by initState()
  std::optional<FolderRepo> folderRepo;  // made by initState()
  QList<Folder> folders;                 // as the folder live list last gave it
  // New clips go into this folder and the list shows only its clips.
  std::optional<qint64> selectedFolderId;
  SubscriptionHolder* folderSubscription = nullptr;
  // Takes the clipboard's changes in; the change counter and the last text
  // the app copied itself are its own, shown here under their names (the
  // copy back sets lastSelfCopied).
  ClipboardIntake clipboardIntake;
  std::shared_ptr<const SelfCopiedText>& lastSelfCopied = clipboardIntake.lastSelfCopied;
  const qint64& changeGeneration = clipboardIntake.changeGeneration;
  TextController searchController;         // the search field's text
  QString searchText;                      // the text the filter uses
  Preferences* preferences = nullptr;      // fetched once, then kept
  bool openDetailOnTap = false;            // a tap opens the clip instead of copying it
  std::optional<QString> observedSyncUid;  // whose cloud changes the observers follow
  // Makes the edit page of a clip (app/ui/clip_edit); whoever makes the
  // screen sets it. editClip() pushes nothing while it is empty.
  std::function<QWidget*(Clip)> clipPageFactory;
  // The row that shows `clip` now, -1 when none does; the list's widgets set
  // it. A copy that ends after the rows have changed marks its clip's row
  // through it rather than the row it started from.
  std::function<int(const Clip&)> shownRowOf;

  // The page whose window the state's dialogs, menus and pages open over.
  void setPage(QWidget* page) { page_ = page; }
  QWidget* page() const { return page_; }
  // Between initState() and dispose(): the screen is shown.
  bool isMounted() const { return mounted_; }

  // ---- start and end ---------------------------------------------------------

  // Reads the preferences (not waited for), answers "reloadPreferences" on
  // the preferences channel, makes the stores, attaches liveClips,
  // follows the folders and the cloud-sync switch, starts the clipboard
  // watcher and the search listener.
  void initState();
  // Undoes initState(): observers stopped, handler and watcher removed.
  void dispose();
  // Re-reads the item-click preference; a failure keeps the last value.
  // Between initState() and dispose() the preference is also followed as it
  // changes (Preferences::changed), so a choice made in the settings acts at
  // once.
  Task<void> reloadPreferences();
  // Starts or stops the cloud observers to follow the signed-in user while
  // sync is on; nothing when that user has not changed.
  void updateSyncAccess();
  // The folder selection rules for a new folder list: the first folder when
  // none is selected, and again when the selected one is gone; none when the
  // list is empty. Redraws.
  void setFolders(QList<Folder> folders);

  // ---- clipboard intake --------------------------------------------------------

  // One clipboard change: the image first, else the text; only the newest of
  // a burst of changes is stored. Called by the clipboard watcher; starts the
  // work in clipboardIntake and returns.
  void onClipboardChanged() override;
  // True while the screen is shown and no newer change has started than the
  // one that took `generation`.
  bool isCurrent(qint64 generation) const;
  // Asks the host for the copy sound and the tray animation, each when its
  // preference is on (or missing).
  Task<void> playClipboardFeedback();

  // ---- copy back and clip actions ------------------------------------------------

  // Puts the clip on the clipboard (a text through the text clipboard
  // plug-in, an image as PNG and bitmap through the host) and, once it is
  // there, marks the row that shows it as copied (row `index`, where it was
  // when the copy began, while no list widget says otherwise). A failed text
  // write passes its failure on; a failed image copy is logged. No caller
  // needs to wait.
  Task<void> copy(Clip clip, int index);
  // The context menu of row `index` at the global pointer position.
  void showContextMenu(const QPoint& globalPosition, Clip clip, int index);
  // The dialog that moves the clip to one of the folders.
  void showMoveToFolderDialog(Clip clip);
  // Pushes the edit page of the clip over the list.
  void editClip(Clip clip);
  // Opens a web link in the default browser; outcomes are only logged.
  Task<void> openUrl(QString link);
  // A tap on a row: opens the clip when openDetailOnTap, else copies it.
  void handleClipTap(Clip clip, int index);
  // An image opens its preview, any other clip its edit page.
  void openClipDetail(Clip clip);

  // ---- search bar and main menu ------------------------------------------------

  // The 50-pixel search row (SearchBar): the field bound to searchController
  // and the menu button.
  QWidget* buildSearchBar(QWidget* parent);
  // Acts on a choice of the main menu.
  void onMenuAction(MenuAction action);
  // The clear-all dialog.
  void clearAll();

  // ---- list and rows -------------------------------------------------------------

  // The list area for the current state of liveClips (ClipListRows): nothing
  // attached, a spinner, the error text, the empty illustration or the list.
  QWidget* buildClipList(QWidget* parent);
  // The filter: the search text (lower-cased substring of content, title or
  // tags; image content never searched) and the selected folder.
  bool matchesFilter(const Clip& clip) const;
  // What lays out and paints the list's rows, one row at a time as it comes
  // into view (a ClipRowDelegate), a child of `parent`.
  QAbstractItemDelegate* buildClipItem(QObject* parent);
  // The tags of a tags text: split at ",", trimmed, empty pieces dropped.
  static QStringList parseTags(const std::optional<QString>& text);

  // ---- folder tabs -----------------------------------------------------------------

  // The tab strip over `folders` (FolderTabs).
  QWidget* buildFolderTabs(QWidget* parent);
  // The options (rename, delete, cancel) and the rename dialogs of a folder.
  void showFolderOptions(Folder folder);
  void showRenameFolderDialog(Folder folder);
  // A tap on a folder's tab: selects it. Redraws when the selection changed.
  void selectFolder(qint64 id);
  // Renames the folder to `name` in the store and then in the cloud; a blank
  // name is ignored. A failed store write is logged.
  void renameFolder(Folder folder, const QString& name);
  // Deletes the folder from the store and then from the cloud; when it is the
  // selected one, the first other folder is selected at once. A failed store
  // write is logged.
  void deleteFolder(Folder folder);

  // ---- image preview -----------------------------------------------------------------

  // Opens the preview dialog of an image clip and returns at once.
  void showImagePreview(Clip clip);

 Q_SIGNALS:
  // Something the screen draws from this state has changed: redraw.
  void changed();

 private:
  // Shows the done mark on the row of a copied clip.
  void markCopied(const Clip& clip, int startRow);
  // The texts of the screen's language.
  const AppLocalizations& texts() const;
  // Makes the image service of one load over the app's image stores.
  ImageServiceFactory imageServices() const {
    return [services = services_] { return services->imageSync(); };
  }
  // Takes the stored item-click choice into openDetailOnTap while the screen
  // is shown; true when it differs from the one before.
  bool takeItemClickPreference();
  // The search listener: takes the field's text over as the search text.
  void onSearchControllerChanged();
  // What clipboardIntake asks of the screen: whether it is mounted, the
  // selected folder, and a notice in the pop-up of a clip not stored.
  bool isShown() const override;
  std::optional<qint64> folderForNewClips() const override;
  void reportSaveFailure() override;

  std::shared_ptr<AppServices> services_;
  QPointer<QWidget> page_;
  SubscriptionHolder* syncSubscription_ = nullptr;
  bool wholeListCame_ = false;
  bool listFailing_ = false;  // the last read of the whole list failed
  // The installation of the preferences channel's handler that is ours.
  quint64 preferencesHandler_ = 0;
  bool mounted_ = false;
  bool disposed_ = false;
};

}  // namespace quillet
