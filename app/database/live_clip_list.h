// LiveClipList: the live clip list of one open database, kept up to date from
// the clip store's own writes instead of by querying again after each commit.
//
// Every listener of ClipDao::clipsStream() of one database shares the one
// LiveClipList of that database; it lives while someone listens.
//
// - At the start it reads the whole list with the full query (given by the
//   store) and emits it to every listener.
// - Each clip write of the store describes, as a ClipListDelta, what it did
//   to the listed rows, and hands that to committed() from its transaction's
//   onCommit: a write that rolls back hands over nothing. After the commit,
//   when the database reports that the clips changed, the deltas of that
//   transaction are applied to the last snapshot and one new snapshot is
//   emitted, with the steps of the change (clip_list.h).
// - A commit that changed the clips without a delta (a write that did not
//   go through the store), a delta that does not fit the list, or a commit
//   while the full query runs makes it read the whole list again. So a write
//   through the store must not share its transaction with other writes of the
//   clip table.
// A listener that joins gets the current snapshot soon after it joins (not
// during listen()), or the first one once the full query is done.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "app/database/clip_list.h"
#include "app/database/clip_list_editor.h"
#include "app/database/database.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

// A listed row that a write removed or replaced: its content (clip) and the
// pin and timestamp it had in the database.
struct ClipListRemoval {
  Clip clip;
  std::optional<qint64> priority;
  std::optional<qint64> timestamp;

  ClipListKey key() const { return ClipListKey::of(priority, timestamp, clip.contentUtf8()); }
};

// What one write did to the listed rows, applied in this order: every row
// goes (removedAll), the rows in `removed` go, the clips in `added` come. rowsChanged: the write
// changed rows of the clip table, listed or not (a delta without it, of a write that found nothing
// to change, is dropped: its commit may not even reach the table's watchers).
struct ClipListDelta {
  bool rowsChanged = false;
  bool removedAll = false;
  std::vector<ClipListRemoval> removed;
  std::vector<Clip> added;
};

class LiveClipList : public std::enable_shared_from_this<LiveClipList> {
 public:
  // Reads the whole list; runs off the event loop, or fails.
  using FullQuery = std::function<Task<ClipList>()>;

  // The stream of the live list of `database`; `fullQuery` reads it whole.
  static Stream<ClipList> stream(std::shared_ptr<Database> database, FullQuery fullQuery);

  // Called by a committed transaction of `database` for each of its clip
  // writes, in the order they were made, before the database tells its
  // watchers about the commit. Does nothing when nobody listens.
  static void committed(const Database& database, ClipListDelta delta);

  LiveClipList(std::shared_ptr<Database> database, FullQuery fullQuery);
  ~LiveClipList();
  LiveClipList(const LiveClipList&) = delete;
  LiveClipList& operator=(const LiveClipList&) = delete;

 private:
  struct Listener {
    Stream<ClipList>::DataHandler onData;
    Stream<ClipList>::ErrorHandler onError;
    bool active = true;
    bool primed = false;  // has had a snapshot to which the next steps apply
  };
  using Watch =
      decltype(std::declval<Database&>().onTablesChanged(TableSet{}, std::function<void()>{}));

  Subscription listen(Stream<ClipList>::DataHandler onData, Stream<ClipList>::ErrorHandler onError);
  void start();
  void clipsCommitted();
  void readAgain();
  Task<void> readUntilCurrent();
  bool apply(ClipListEditor& editor, const ClipListDelta& delta) const;
  void emit(const ClipList& list);
  void deliver(Listener& listener, const ClipList& list);
  void replaceCurrent(ClipList list);

  std::shared_ptr<Database> database_;
  FullQuery fullQuery_;
  Watch watch_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::vector<ClipListDelta> staged_;
  ClipList current_;
  bool valid_ = false;      // current_ is the committed list
  bool reading_ = false;    // the full query runs
  bool readAgain_ = false;  // the clips changed while it ran
};

}  // namespace quillet
