// The start and the end of the clip list screen, the item-click preference,
// the search text and the filter, the folder selection and the cloud
// observers.
#include "app/ui/clip_list/clip_list_page_state.h"

#include "app/database/database.h"
#include "app/platform/method_channel.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/ui/clip_list/clip_filter.h"
#include "app/ui/clip_list/clip_tags.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"

namespace quillet {

namespace {

// The handler of the preferences channel. A free coroutine with its
// arguments by value: a capturing lambda would be gone before the reload
// ends.
Task<codec::Value> answerPreferencesCall(QPointer<ClipListPageState> state,
                                         codec::MethodCall call) {
  if (call.method == "reloadPreferences" && state) co_await state->reloadPreferences();
  co_return codec::Value();
}

}  // namespace

ClipListPageState::ClipListPageState(std::shared_ptr<AppServices> services, QObject* parent)
    : QObject(parent), clipboardIntake(services, *this), services_(std::move(services)) {
  connect(&liveClips, &StreamSnapshotBase::changed, this, &ClipListPageState::changed);
}

ClipListPageState::~ClipListPageState() {
  dispose();
}

const AppLocalizations& ClipListPageState::texts() const {
  return UiScope::localizationsOf(page_);
}

void ClipListPageState::initState() {
  if (mounted_ || disposed_) return;
  mounted_ = true;
  // The item-click choice is followed as soon as it is stored, by the
  // settings of this window or by another window over the same preferences.
  if (services_->preferences) {
    connect(services_->preferences, &Preferences::changed, this, [this] {
      if (takeItemClickPreference()) Q_EMIT changed();
    });
    services_->preferences->watchFile();
  }
  detach(reloadPreferences());
  preferencesHandler_ = ChannelMessanger::setMethodCallHandler(
      [state = QPointer<ClipListPageState>(this)](codec::MethodCall call) {
        return answerPreferencesCall(state, std::move(call));
      });
  clipRepo.emplace(services_->database);
  folderRepo.emplace(services_->database);
  // The store's one live list tells this listener too when it has been read.
  // A failed read (a damaged page of the file, say) shows on the list area
  // until a read succeeds; the log tells it once, not at every commit that
  // reads the list again.
  listenWhileAlive(
      this, clipRepo->clipsStream(),
      [this](const ListedClips&) {
        listFailing_ = false;
        if (std::exchange(wholeListCame_, true)) return;
        Q_EMIT changed();
      },
      [this](std::exception_ptr error) {
        if (std::exchange(listFailing_, true)) return;
        appLogger().error(QStringLiteral("Failed to read the clip list: ") + errorWithTrace(error));
      });
  liveClips.attach(clipRepo->clipsStreamNewestFirst(kFirstListedRows));
  folderSubscription = listenWhileAlive(this, folderRepo->foldersStream(),
                                        [this](const QList<Folder>& list) { setFolders(list); });
  syncSubscription_ = listenWhileAlive(this, services_->cloudSync->state().changes(),
                                       [this](const bool&) { updateSyncAccess(); });
  updateSyncAccess();
  services_->clipboardWatcher.addListener(this);
  detach(services_->clipboardWatcher.start());
  connect(&searchController, &TextController::changed, this,
          &ClipListPageState::onSearchControllerChanged);
}

void ClipListPageState::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  disposed_ = true;
  delete std::exchange(syncSubscription_, nullptr);
  services_->syncHelper->stopObserving();
  ChannelMessanger::removeMethodCallHandler(preferencesHandler_);
  if (services_->preferences) disconnect(services_->preferences, nullptr, this, nullptr);
  delete std::exchange(folderSubscription, nullptr);
  services_->clipboardWatcher.removeListener(this);
  detach(services_->clipboardWatcher.stop());
  disconnect(&searchController, nullptr, this, nullptr);
}

Task<void> ClipListPageState::reloadPreferences() {
  QPointer<ClipListPageState> self(this);
  try {
    if (!preferences) preferences = services_->preferences;
    preferences->reload();
  } catch (const std::exception& error) {
    // The last value stays; nothing to tell the user.
    appLogger().debug(QStringLiteral("reloadPreferences failed: ") +
                      QString::fromUtf8(error.what()));
    co_return;
  }
  if (!self || !mounted_) co_return;
  takeItemClickPreference();
  Q_EMIT changed();
}

bool ClipListPageState::takeItemClickPreference() {
  Preferences* store = preferences ? preferences : services_->preferences;
  if (!store || !mounted_) return false;
  const bool openDetail =
      store->getBool(prefkeyOpenDetailOnItemTap, prefkeyOpenDetailOnItemTapWhenMissing);
  return std::exchange(openDetailOnTap, openDetail) != openDetail;
}

void ClipListPageState::onSearchControllerChanged() {
  // The field's text is the filter, an empty one included: emptying the
  // field shows the whole list of the selected folder again.
  const QString& text = searchController.text();
  if (text == searchText) return;
  searchText = text;
  Q_EMIT changed();
}

bool ClipListPageState::matchesFilter(const Clip& clip) const {
  return ClipFilter::matches(clip, searchText, selectedFolderId);
}

QStringList ClipListPageState::parseTags(const std::optional<QString>& text) {
  return quillet::parseTags(text);
}

void ClipListPageState::updateSyncAccess() {
  SyncHelper& sync = *services_->syncHelper;
  std::optional<QString> uid;
  if (sync.shouldSync()) uid = sync.currentUid();
  if (uid == observedSyncUid) return;
  observedSyncUid = uid;
  sync.stopObserving();
  if (!uid || !clipRepo || !folderRepo) return;
  sync.observeRemoteDataChanged(*clipRepo);
  detach(sync.observeRemoteFolderChanged(*folderRepo));
}

void ClipListPageState::setFolders(QList<Folder> list) {
  folders = std::move(list);
  if (!selectedFolderId && !folders.isEmpty()) selectedFolderId = folders.first().id();
  if (selectedFolderId) {
    const bool present = std::any_of(folders.cbegin(), folders.cend(), [&](const Folder& folder) {
      return folder.id() == *selectedFolderId;
    });
    if (!present) {
      selectedFolderId =
          folders.isEmpty() ? std::nullopt : std::optional<qint64>(folders.first().id());
    }
  }
  Q_EMIT changed();
}

}  // namespace quillet
