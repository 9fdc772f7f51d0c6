// ClipListEditor: makes the next ClipList snapshot from the one before, for
// the store's live list (clip_list_keeper.h); screens only read snapshots.
//
// The list is held in chunks of at most kMaxChunk clips. The editor copies
// the chunk table once and each chunk it touches once; every other chunk
// stays shared with the snapshot it started from, which is never changed.
//
// Rows are ordered by their ClipListKey: pinned before the others, then the
// larger timestamp first (none counts as 0), then the larger record key
// first (the clip stored last). The store's full query gives the same order.
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

#include "app/database/clip_list.h"
#include "app/model/clip.h"

namespace quillet {

// A listed clip and the key of its record.
struct ClipListEntry {
  Clip clip;
  qint64 id;
};

struct ClipListKey {
  qint64 rank;  // 0 pinned, 1 the others
  qint64 timestamp;
  qint64 id;

  static ClipListKey of(const ClipListEntry& entry);
  static ClipListKey of(std::optional<qint64> priority, std::optional<qint64> timestamp,
                        qint64 id);
  // True when a row with this key is listed above one with `other`.
  bool before(const ClipListKey& other) const {
    if (rank != other.rank) return rank < other.rank;
    if (timestamp != other.timestamp) return timestamp > other.timestamp;
    return id > other.id;
  }
  bool operator==(const ClipListKey&) const = default;
};

struct ClipList::Tree {
  using Chunk = std::vector<ClipListEntry>;
  std::vector<std::shared_ptr<const Chunk>> chunks;  // none empty
  std::vector<qsizetype> ends;                       // ends[i]: rows in chunks 0..i
};

class ClipListEditor {
 public:
  static constexpr std::size_t kMaxChunk = 512;

  // A snapshot of the rows of `first` and then those of `then`, which are in
  // list order (not incremental).
  static ClipList build(std::vector<ClipListEntry> first, std::vector<ClipListEntry> then = {});

  explicit ClipListEditor(const ClipList& base);

  // Removes the row with this key; false when there is none.
  bool remove(const ClipListKey& key);
  // Inserts the row at its place in the order.
  void insert(ClipListEntry entry);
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
