// ClipListEditor: makes the next ClipList snapshot from the one before, for
// the clip store's live list (LiveClipList, live_clip_list.h); build() makes
// the first one from the rows of a full query (ClipDao). Screens only read
// snapshots.
//
// The list is held in chunks of at most kMaxChunk clips. The editor copies
// the chunk table once and each chunk it touches once; every other chunk
// stays shared with the snapshot it started from, which is never changed.
//
// Rows are ordered by their ClipListKey: pinned before the others, then the
// larger timestamp first (none counts as 0), then, between clips of one
// timestamp, by content (as SQLite orders texts, descending; no content
// last), which is unique: a total order that needs nothing kept beside the
// clips. The store's full query gives the same order.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

#include "app/database/clip_list.h"
#include "app/model/clip.h"

namespace quillet {

// Where a row goes in the list. `content` views bytes that the one who made
// the key keeps alive (a clip's).
struct ClipListKey {
  qint64 rank;  // 0 pinned, 1 the others
  qint64 timestamp;
  std::optional<QByteArrayView> content;

  static ClipListKey of(const Clip& clip);
  static ClipListKey of(std::optional<qint64> priority, std::optional<qint64> timestamp,
                        std::optional<QByteArrayView> content);
  // True when a row with this key is listed above one with `other`.
  bool before(const ClipListKey& other) const;
  bool operator==(const ClipListKey& other) const;
};

// True when `a` is listed above `b`.
inline bool listedBefore(const Clip& a, const Clip& b) {
  return ClipListKey::of(a).before(ClipListKey::of(b));
}

struct ClipList::Tree {
  using Chunk = std::vector<Clip>;
  std::vector<std::shared_ptr<const Chunk>> chunks;  // none empty
  std::vector<qsizetype> ends;                       // ends[i]: rows in chunks 0..i
};

class ClipListEditor {
 public:
  static constexpr std::size_t kMaxChunk = 512;

  // A snapshot of the rows of `first` and then those of `then`, which are in
  // list order (not incremental).
  static ClipList build(std::vector<Clip> first, std::vector<Clip> then = {});

  explicit ClipListEditor(const ClipList& base);

  // Removes the row with this key; false when there is none.
  bool remove(const ClipListKey& key);
  // Inserts the row at its place in the order.
  void insert(Clip clip);
  void removeAll();

  // The edited list, its steps (ClipListChange) in the order they were made.
  ClipList finish();

 private:
  // The chunk that holds the row with `key`, or would hold it: the first
  // chunk whose last row is not listed before it (the last chunk if none).
  std::size_t chunkFor(const ClipListKey& key) const;
  ClipList::Tree::Chunk& writable(std::size_t chunk);
  void recountFrom(std::size_t chunk);
  qsizetype startOf(std::size_t chunk) const { return chunk == 0 ? 0 : tree_->ends[chunk - 1]; }

  std::shared_ptr<ClipList::Tree> tree_;
  std::vector<bool> owned_;  // chunks copied by this editor, free to change
  std::vector<ClipListChange> changes_;
};

}  // namespace quillet
