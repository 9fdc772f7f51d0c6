// ClipDao: the clip table of the local database.
//
// Clips are found by their content only (a clip never carries its record
// key). Two ways to store one:
// - through the content index (insert, an update from the cloud): a stored
//   clip with the same content keeps its key and takes every value of the
//   new clip; otherwise the clip gets a new key;
// - plainly (a local update): the stored clip with the same content is
//   removed and the clip is stored under a new key. Either way one record
//   with that content remains.
// Local writes (not those from the cloud) are handed to the cloud sync once
// their transaction has committed, before the write ends: insert and update
// through the AppDatabase hooks, delete through SyncHelper.delete
// (sync_entry.h). A write that fails or is rolled back hands nothing on.
// Writes with an isCurrent are guarded (writeWhileCurrent).
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "app/database/clip_list.h"
#include "app/database/database.h"
#include "app/database/write_while_current.h"
#include "app/model/clip.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

// Named arguments of the writes, e.g. clipDao.insert(clip, {.insertFromRemote = true}).
struct ClipInsertOptions {
  bool insertFromRemote = false;
  IsCurrent isCurrent;
};
struct ClipUpdateOptions {
  IsCurrent isCurrent;
  bool updateFromRemote = false;
};
struct ClipDeleteOptions {
  bool deleteFromRemote = false;
  IsCurrent isCurrent;
};

class ClipDao {
 public:
  // The longest content, in UTF-8 bytes, that a new text clip can have:
  // SQLite's limit on one value and one row (10^9 bytes as the library is
  // built) less room for the clip's other fields. An insert of a longer one
  // fails.
  static constexpr qint64 kMaxTextContentBytes = 1'000'000'000 - 64 * 1024;

  explicit ClipDao(std::shared_ptr<Database> database) : database_(std::move(database)) {}

  // Stores the clip through the content index; a local insert then calls the
  // onInsert hook.
  Task<void> insert(Clip clip, ClipInsertOptions options = {});
  // From the cloud: stores through the content index, no hook. Local: stores
  // plainly (a clip whose content is not stored adds a record), then calls
  // the onUpdate hook.
  Task<void> update(Clip clip, ClipUpdateOptions options = {});
  // Deletes the stored clip whose content equals the clip's; a local delete
  // then calls SyncHelper.delete. ("delete" is a C++ keyword.)
  Task<void> remove(Clip clip, ClipDeleteOptions options = {});
  // A local, unguarded update of the clip moved to the recycle bin (state 1).
  Task<void> dropToRecycle(Clip clip);
  // Deletes every clip, listed or not, in one unguarded write; nothing goes
  // to the cloud.
  Task<void> clear();
  // After an image upload: puts the cloud keys and byte sizes of `uploaded`
  // into the stored clip with its content, as that clip is now, and gives the
  // clip as stored. One unguarded write that calls no hook. Writes nothing
  // and gives nullopt when that clip is gone or holds another image now.
  Task<std::optional<Clip>> mergeCloudKeys(Clip uploaded);
  // A local, unguarded write that puts newClip in the place of oldClip (an
  // edited clip), all in one transaction: the stored clip whose content
  // equals oldClip's goes, and newClip is stored through the content index,
  // as remove() and insert() would, or neither happens. Once both are
  // committed, the cloud is told as by those two: SyncHelper.delete(oldClip),
  // then the onInsert hook with newClip. When both contents are equal it is
  // insert(newClip) alone (a delete and an insert of one content would race
  // in the cloud).
  Task<void> replace(Clip oldClip, Clip newClip);
  // The stored clip whose content equals the text exactly, or nullopt.
  Task<std::optional<Clip>> getByContent(QString text);
  // The same for the content of a clip, looked up by its UTF-8 bytes without
  // making a text of them (a clip without content looks for the empty text).
  Task<std::optional<Clip>> getByContent(Clip clip);
  // The live list: the clips of state 0, pinned first, then newest first
  // (ClipPriority::compareForDisplay), as a ClipList snapshot (clip_list.h
  // says what a listener gets). Emits soon after it is listened to and after
  // each committed change of the clips. The store keeps it up to date from
  // its own writes (live_clip_list.h); it reads the whole list only at the
  // start and after a write to the clips that did not go through a ClipDao.
  Stream<ClipList> clipsStream();
  // Reads the whole live list with one query, as clipsStream() does at its
  // start.
  Task<ClipList> readListedClips();
  // Reads the first `count` clips of the live list (all of them when it has
  // fewer), in its order, without reading the rest: the top of the list
  // while the whole list is still being read.
  Task<ClipList> readNewestListed(qsizetype count);
  // clipsStream() for a screen that shows the top of the list at once: until
  // the whole list has been read it gives the list's first `count` clips
  // (newest_first_clip_list.h).
  Stream<ClipList> clipsStreamNewestFirst(qsizetype count);

 private:
  std::shared_ptr<Database> database_;
};

}  // namespace quillet
