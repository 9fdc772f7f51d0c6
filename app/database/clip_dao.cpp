#include "app/database/clip_dao.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/database/app_database.h"
#include "app/database/clip_list_editor.h"
#include "app/database/content_key.h"
#include "app/database/live_clip_list.h"
#include "app/database/newest_first_clip_list.h"
#include "app/database/sync_entry.h"
#include "app/model/clip_priority.h"
#include "app/util/logger.h"
#include "app/util/utf8.h"

namespace quillet {

namespace {

// The columns of a clip, in the order of the statements' parameters (?1 is
// content, ?19 title; ?20 is the content's key, content_key.h) and of the
// selected columns (0 is content).
#define CLIP_COLUMNS                                                                         \
  "content, contentHash, favourite, folderId, imageByteSize, imageHeight, imageId, "         \
  "imageStorageKey, imageThumbnailByteSize, imageThumbnailStorageKey, imageWidth, isImage, " \
  "payloadType, priority, safeBox, state, tags, timestamp, title"
enum Column {
  kContent,
  kContentHash,
  kFavourite,
  kFolderId,
  kImageByteSize,
  kImageHeight,
  kImageId,
  kImageStorageKey,
  kImageThumbnailByteSize,
  kImageThumbnailStorageKey,
  kImageWidth,
  kIsImage,
  kPayloadType,
  kPriority,
  kSafeBox,
  kState,
  kTags,
  kTimestamp,
  kTitle,
};
constexpr int kContentKeyParameter = 20;

constexpr const char* kInsert = "INSERT INTO Clip (" CLIP_COLUMNS
                                ", contentKey) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)";
// Every statement that looks for a content goes through the content index by
// the content's key, then compares the text. IS rather than =, so that a clip
// without content also matches the stored one without content: the writes
// keep content unique, null included.
constexpr const char* kUpdateByContent =
    "UPDATE Clip SET contentHash = ?2, favourite = ?3, folderId = ?4, imageByteSize = ?5, "
    "imageHeight = ?6, imageId = ?7, imageStorageKey = ?8, imageThumbnailByteSize = ?9, "
    "imageThumbnailStorageKey = ?10, imageWidth = ?11, isImage = ?12, payloadType = ?13, "
    "priority = ?14, safeBox = ?15, state = ?16, tags = ?17, timestamp = ?18, title = ?19 "
    "WHERE contentKey IS ?20 AND content IS ?1";
constexpr const char* kDeleteByContent =
    "DELETE FROM Clip WHERE contentKey IS ?2 AND content IS ?1 RETURNING state, priority, "
    "timestamp";
constexpr const char* kSelectRowByContent =
    "SELECT state, priority, timestamp FROM Clip WHERE contentKey IS ?2 AND content IS ?1";
constexpr const char* kDeleteAll = "DELETE FROM Clip";
constexpr const char* kSelectByContent =
    "SELECT " CLIP_COLUMNS " FROM Clip WHERE contentKey = ?2 AND content = ?1";
constexpr const char* kSelectListed =
    "SELECT " CLIP_COLUMNS " FROM Clip WHERE state = 0 ORDER BY timestamp DESC";
// The newest rows of one group of the list (?1 1: the pinned clips, 0: the
// others), through the (state, timestamp) index: the first ?2 with a
// timestamp above 0, every one of timestamp ?2, and those without a
// timestamp above 0, which the list places after the others.
#define LISTED_GROUP \
  "SELECT " CLIP_COLUMNS " FROM Clip WHERE state = 0 AND (priority IS 1) = ?1 AND "
constexpr const char* kSelectGroupNewest =
    LISTED_GROUP "timestamp > 0 ORDER BY timestamp DESC LIMIT ?2";
constexpr const char* kSelectGroupAt = LISTED_GROUP "timestamp = ?2";
constexpr const char* kSelectGroupUndated = LISTED_GROUP "(timestamp IS NULL OR timestamp <= 0)";
#undef LISTED_GROUP
#undef CLIP_COLUMNS

std::optional<QByteArray> utf8(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return encodeUtf8(*text);
}

// The values of a clip as a statement binds them. The texts' bytes live here
// until the statement has run.
class ClipValues {
 public:
  explicit ClipValues(const Clip& clip)
      : clip_(clip),
        texts_{utf8(clip.tags()),
               utf8(clip.title()),
               utf8(clip.imageId()),
               utf8(clip.imageStorageKey()),
               utf8(clip.imageThumbnailStorageKey()),
               clip.contentHashUtf8()} {}

  void bind(SqlStatement& statement) const {
    statement.bindText(kContent + 1, clip_.contentUtf8())
        .bindText(kContentHash + 1, view(texts_[5]))
        .bindBool(kFavourite + 1, clip_.favourite())
        .bindInt(kFolderId + 1, clip_.folderId())
        .bindInt(kImageByteSize + 1, clip_.imageByteSize())
        .bindInt(kImageHeight + 1, clip_.imageHeight())
        .bindText(kImageId + 1, view(texts_[2]))
        .bindText(kImageStorageKey + 1, view(texts_[3]))
        .bindInt(kImageThumbnailByteSize + 1, clip_.imageThumbnailByteSize())
        .bindText(kImageThumbnailStorageKey + 1, view(texts_[4]))
        .bindInt(kImageWidth + 1, clip_.imageWidth())
        .bindBool(kIsImage + 1, clip_.isImage())
        .bindInt(kPayloadType + 1, clip_.payloadType())
        .bindInt(kPriority + 1, clip_.priority())
        .bindBool(kSafeBox + 1, clip_.safeBox())
        .bindInt(kState + 1, clip_.state())
        .bindText(kTags + 1, view(texts_[0]))
        .bindInt(kTimestamp + 1, clip_.timestamp())
        .bindText(kTitle + 1, view(texts_[1]))
        .bindInt(kContentKeyParameter, contentKey(clip_.contentUtf8()));
  }

 private:
  static std::optional<QByteArrayView> view(const std::optional<QByteArray>& bytes) {
    if (!bytes) return std::nullopt;
    return QByteArrayView(*bytes);
  }

  const Clip& clip_;
  // tags, title, imageId, the two keys, contentHash
  std::array<std::optional<QByteArray>, 6> texts_;
};

Clip::Text textAt(const SqlStatement& row, int column) {
  if (row.isNull(column)) return {};
  // Not copied here: the clip copies the bytes into its own block.
  const QByteArrayView bytes = row.textView(column);
  return Clip::Text::fromUtf8(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

// A stored clip. Its record key is not read: a clip never carries one.
Clip readClip(const SqlStatement& row) {
  return Clip(Clip::Fields{
      .content = textAt(row, kContent),
      .favourite = row.optionalBool(kFavourite),
      .priority = row.optionalInt(kPriority),
      .state = row.optionalInt(kState),
      .tags = textAt(row, kTags),
      .timestamp = row.optionalInt(kTimestamp),
      .safeBox = row.optionalBool(kSafeBox).value_or(false),
      .folderId = row.optionalInt(kFolderId),
      .title = textAt(row, kTitle),
      .contentHash = textAt(row, kContentHash),
      .payloadType = row.optionalInt(kPayloadType).value_or(Clip::kPayloadText),
      .imageId = textAt(row, kImageId),
      .imageStorageKey = textAt(row, kImageStorageKey),
      .imageThumbnailStorageKey = textAt(row, kImageThumbnailStorageKey),
      .imageWidth = row.optionalInt(kImageWidth),
      .imageHeight = row.optionalInt(kImageHeight),
      .imageByteSize = row.optionalInt(kImageByteSize),
      .imageThumbnailByteSize = row.optionalInt(kImageThumbnailByteSize),
  });
}

// Each write below adds what it did to the listed rows to a ClipListDelta
// (live_clip_list.h), from the stored row's state, priority and timestamp
// (columns 0 to 2 of `row`) and the clip written, whose content is the row's.
void noteRemoved(ClipListDelta& delta, const Clip& clip, const SqlStatement& row) {
  if (row.optionalInt(0) == 0)
    delta.removed.push_back({clip, row.optionalInt(1), row.optionalInt(2)});
}
void noteAdded(ClipListDelta& delta, const Clip& clip) {
  if (clip.state() == 0) delta.added.push_back(clip);
}

SqlStatement& bindContent(SqlStatement& statement, const Clip& clip) {
  return statement.bindText(1, clip.contentUtf8()).bindInt(2, contentKey(clip.contentUtf8()));
}

void insertRecord(SqlConnection& connection, const Clip& clip, const ClipValues& values,
                  ClipListDelta& delta) {
  auto insert = connection.prepare(kInsert);
  values.bind(insert);
  insert.run();
  noteAdded(delta, clip);
}

// A write through the content index: the stored clip with this content keeps
// its key and takes all the new values.
void putThroughContentIndex(SqlConnection& connection, const Clip& clip, ClipListDelta& delta) {
  const ClipValues values(clip);
  auto stored = connection.prepare(kSelectRowByContent);
  if (!bindContent(stored, clip).step()) {
    insertRecord(connection, clip, values, delta);
    return;
  }
  noteRemoved(delta, clip, stored);
  auto update = connection.prepare(kUpdateByContent);
  values.bind(update);
  update.run();
  noteAdded(delta, clip);
}

void deleteByContent(SqlConnection& connection, const Clip& clip, ClipListDelta& delta) {
  auto remove = connection.prepare(kDeleteByContent);
  bindContent(remove, clip);
  while (remove.step()) noteRemoved(delta, clip, remove);
}

// A plain write: the record gets a new key, and the stored clip with this
// content goes.
void putPlainly(SqlConnection& connection, const Clip& clip, ClipListDelta& delta) {
  deleteByContent(connection, clip, delta);
  insertRecord(connection, clip, ClipValues(clip), delta);
}

std::optional<Clip> storedWithContent(SqlConnection& connection, QByteArrayView content) {
  auto select = connection.prepare(kSelectByContent);
  select.bindText(1, content).bindInt(2, contentKey(content));
  return select.step() ? std::optional<Clip>(readClip(select)) : std::nullopt;
}

// The cloud hears of a local write only once it has committed: a write that
// failed (a full disk fails only at the commit) or was rolled back is not
// stored here, so it must not reach the cloud either, nor through the cloud
// come back to this and the user's other devices.
void handDeleteToCloud(const Clip& clip) {
  if (syncEntry().remove) syncEntry().remove(clip);
}

// Runs the clip writes of `write(connection, delta)` in the transaction and
// hands their delta to the live list once the transaction has committed.
template <typename Write>
Task<void> writeClips(const Database& database, WriteTransaction& transaction, Write write) {
  ClipListDelta delta = co_await transaction.run([write](SqlConnection& connection) {
    ClipListDelta delta;
    const sqlite3_int64 before = sqlite3_total_changes64(connection.handle());
    write(connection, delta);
    delta.rowsChanged = sqlite3_total_changes64(connection.handle()) != before;
    return delta;
  });
  transaction.onCommit([&database, delta = std::move(delta)]() mutable {
    LiveClipList::committed(database, std::move(delta));
  });
}

// Puts clips the database gave newest first into list order. Clips of one
// timestamp arrive in the order of their records; they are sorted by
// content, which takes little as a rule. Then a check takes one pass where
// sorting 100,000 clips takes many: only timestamps below 0 or none, which
// the database and the list place differently, need the full sort.
void putInListOrder(std::vector<Clip>& clips) {
  for (auto run = clips.begin(); run != clips.end();) {
    const auto timestamp = run->timestamp();
    const auto end = std::find_if(run + 1, clips.end(),
                                  [&](const Clip& clip) { return clip.timestamp() != timestamp; });
    if (end - run > 1) std::sort(run, end, listedBefore);
    run = end;
  }
  if (!std::is_sorted(clips.begin(), clips.end(), listedBefore))
    std::sort(clips.begin(), clips.end(), listedBefore);
}

// The listed clips in list order (clip_list_editor.h): pinned first, then
// the newest first. Every pinned clip goes before every other, so the two
// groups are simply put one after the other.
ClipList listedClips(SqlConnection& connection) {
  std::vector<Clip> pinned;
  std::vector<Clip> others;
  auto select = connection.prepare(kSelectListed);
  while (select.step()) {
    Clip clip = readClip(select);
    if (ClipPriority::displayValue(clip.priority()) == ClipPriority::kPinned)
      pinned.push_back(std::move(clip));
    else
      others.push_back(std::move(clip));
  }
  putInListOrder(pinned);
  putInListOrder(others);
  return ClipListEditor::build(std::move(pinned), std::move(others));
}

// The first `count` clips of one group of the list in list order. Clips of
// one timestamp are ordered by content, so the clips that share the
// timestamp of the last one found are all read before the cut.
std::vector<Clip> groupNewest(SqlConnection& connection, bool pinned, qsizetype count) {
  std::vector<Clip> clips;
  if (count <= 0) return clips;
  const qint64 group = pinned ? 1 : 0;
  const auto read = [&](const char* sql, std::optional<qint64> bound) {
    auto select = connection.prepare(sql);
    select.bindInt(1, group);
    if (bound) select.bindInt(2, *bound);
    while (select.step()) clips.push_back(readClip(select));
  };
  read(kSelectGroupNewest, qint64(count));
  if (qsizetype(clips.size()) == count) {
    const std::optional<qint64> last = clips.back().timestamp();
    std::erase_if(clips, [&](const Clip& clip) { return clip.timestamp() == last; });
    read(kSelectGroupAt, last.value_or(0));
  } else {
    read(kSelectGroupUndated, std::nullopt);
  }
  putInListOrder(clips);
  if (qsizetype(clips.size()) > count) clips.erase(clips.begin() + count, clips.end());
  return clips;
}

}  // namespace

Task<void> ClipDao::insert(Clip clip, ClipInsertOptions options) {
  developerLog([&]() -> QString { return QStringLiteral("dao insert clip: ") + clip.toString(); });
  const bool local = !options.insertFromRemote;
  co_await writeWhileCurrent(
      *database_,
      [clip, local, &database = *database_](WriteTransaction& transaction) -> Task<void> {
        co_await writeClips(database, transaction, [clip](SqlConnection& c, ClipListDelta& delta) {
          putThroughContentIndex(c, clip, delta);
        });
        if (local) transaction.onCommit([clip] { AppDatabase::callback().onInsert(clip); });
      },
      std::move(options.isCurrent));
}

Task<void> ClipDao::update(Clip clip, ClipUpdateOptions options) {
  developerLog([&]() -> QString { return QStringLiteral("dao update clip: ") + clip.toString(); });
  const bool local = !options.updateFromRemote;
  co_await writeWhileCurrent(
      *database_,
      [clip, local, &database = *database_](WriteTransaction& transaction) -> Task<void> {
        co_await writeClips(database, transaction,
                            [clip, local](SqlConnection& c, ClipListDelta& delta) {
                              if (local)
                                putPlainly(c, clip, delta);
                              else
                                putThroughContentIndex(c, clip, delta);
                            });
        if (local) transaction.onCommit([clip] { AppDatabase::callback().onUpdate(clip); });
      },
      std::move(options.isCurrent));
}

Task<void> ClipDao::remove(Clip clip, ClipDeleteOptions options) {
  const bool local = !options.deleteFromRemote;
  co_await writeWhileCurrent(
      *database_,
      [clip, local, &database = *database_](WriteTransaction& transaction) -> Task<void> {
        co_await writeClips(database, transaction, [clip](SqlConnection& c, ClipListDelta& delta) {
          deleteByContent(c, clip, delta);
        });
        if (local) transaction.onCommit([clip] { handDeleteToCloud(clip); });
      },
      std::move(options.isCurrent));
}

Task<void> ClipDao::dropToRecycle(Clip clip) {
  co_await update(clip.copyWith({.state = 1}));
}

Task<void> ClipDao::clear() {
  co_await database_->writeTxn(
      [&database = *database_](WriteTransaction& transaction) -> Task<void> {
        co_await writeClips(database, transaction, [](SqlConnection& c, ClipListDelta& delta) {
          c.prepare(kDeleteAll).run();
          delta.removedAll = c.changes() > 0;
        });
      });
}

Task<void> ClipDao::replace(Clip oldClip, Clip newClip) {
  developerLog([&]() -> QString {
    return QStringLiteral("dao replace clip: ") + oldClip.toString() + QStringLiteral(" by ") +
           newClip.toString();
  });
  const bool sameContent = oldClip.contentUtf8() == newClip.contentUtf8();
  co_await database_->writeTxn([oldClip, newClip, sameContent, &database = *database_](
                                   WriteTransaction& transaction) -> Task<void> {
    co_await writeClips(database, transaction,
                        [oldClip, newClip, sameContent](SqlConnection& c, ClipListDelta& delta) {
                          if (!sameContent) deleteByContent(c, oldClip, delta);
                          putThroughContentIndex(c, newClip, delta);
                        });
    transaction.onCommit([oldClip, newClip, sameContent] {
      if (!sameContent) handDeleteToCloud(oldClip);
      AppDatabase::callback().onInsert(newClip);
    });
  });
}

Task<std::optional<Clip>> ClipDao::mergeCloudKeys(Clip uploaded) {
  std::optional<Clip> merged;
  co_await database_->writeTxn(
      [uploaded, &merged, &database = *database_](WriteTransaction& transaction) -> Task<void> {
        co_await writeClips(database, transaction,
                            [uploaded, &merged](SqlConnection& connection, ClipListDelta& delta) {
                              const std::optional<Clip> current = storedWithContent(
                                  connection, uploaded.contentUtf8().value_or(QByteArrayView("")));
                              // Deleted while its images went up, or another image
                              // now: the keys are not this record's.
                              if (!current || current->imageId() != uploaded.imageId()) return;
                              merged = current->copyWith({
                                  .imageStorageKey = uploaded.imageStorageKey(),
                                  .imageThumbnailStorageKey = uploaded.imageThumbnailStorageKey(),
                                  .imageByteSize = uploaded.imageByteSize(),
                                  .imageThumbnailByteSize = uploaded.imageThumbnailByteSize(),
                              });
                              putThroughContentIndex(connection, *merged, delta);
                            });
      });
  co_return merged;
}

Task<std::optional<Clip>> ClipDao::getByContent(QString text) {
  co_return co_await database_->read([content = encodeUtf8(text)](SqlConnection& connection) {
    return storedWithContent(connection, content);
  });
}

Task<std::optional<Clip>> ClipDao::getByContent(Clip clip) {
  co_return co_await database_->read([clip = std::move(clip)](SqlConnection& connection) {
    return storedWithContent(connection, clip.contentUtf8().value_or(QByteArrayView("")));
  });
}

Task<ClipList> ClipDao::readListedClips() {
  co_return co_await database_->read(listedClips);
}

Task<ClipList> ClipDao::readNewestListed(qsizetype count) {
  co_return co_await database_->read([count](SqlConnection& connection) {
    std::vector<Clip> pinned = groupNewest(connection, true, count);
    std::vector<Clip> others = groupNewest(connection, false, count - qsizetype(pinned.size()));
    return ClipListEditor::build(std::move(pinned), std::move(others));
  });
}

Stream<ClipList> ClipDao::clipsStreamNewestFirst(qsizetype count) {
  return newestFirstClipList(database_, clipsStream(), [dao = *this, count]() mutable {
    return dao.readNewestListed(count);
  });
}

Stream<ClipList> ClipDao::clipsStream() {
  return LiveClipList::stream(database_, [database = database_]() -> Task<ClipList> {
    co_return co_await database->read(listedClips);
  });
}

}  // namespace quillet
