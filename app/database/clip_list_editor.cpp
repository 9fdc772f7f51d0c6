/*
 * Orders, builds and edits ClipList snapshots. Rows are compared by ClipListKey. build() packs
 * rows into chunks three quarters full. An editor copies the chunk table and copies a chunk only
 * on its first write. It records each removal or insertion as a step at the index the row had at
 * that moment, and recounts the running totals from the touched chunk on. finish() moves the tree
 * and the steps into one incremental snapshot.
 */
#include "app/database/clip_list_editor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/model/clip_priority.h"

namespace quillet {

namespace {

// A freshly built list leaves room in each chunk, so that the first inserts
// near the top do not split a chunk at once.
constexpr std::size_t kBuiltChunk = ClipListEditor::kMaxChunk * 3 / 4;

// The argument order (row, key) is what lower_bound and partition_point expect of their
// comparator.
bool rowBefore(const Clip& row, const ClipListKey& key) {
  return ClipListKey::of(row).before(key);
}

// SQLite's order of texts: the bytes as unsigned, a prefix first.
int compareTexts(QByteArrayView a, QByteArrayView b) {
  // memcmp compares bytes as unsigned, so the common prefix decides first. If the prefix is equal,
  // the shorter text comes first: "ab" is before "abc".
  const int common = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
  if (common != 0) return common;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

ClipListKey ClipListKey::of(std::optional<qint64> priority, std::optional<qint64> timestamp,
                            std::optional<QByteArrayView> content) {
  return {ClipPriority::displayValue(priority) == ClipPriority::kPinned ? 0 : 1,
          timestamp.value_or(0), content};
}

ClipListKey ClipListKey::of(const Clip& clip) {
  return of(clip.priority(), clip.timestamp(), clip.contentUtf8());
}

bool ClipListKey::before(const ClipListKey& other) const {
  if (rank != other.rank) return rank < other.rank;
  if (timestamp != other.timestamp) return timestamp > other.timestamp;
  // A clip with content is listed above one without. Two clips without content are not before each
  // other, so they tie here.
  if (!content || !other.content) return content && !other.content;
  // The texts go in descending order: for one pin rank and timestamp, "b" is listed above "a".
  return compareTexts(*content, *other.content) > 0;
}

bool ClipListKey::operator==(const ClipListKey& other) const {
  if (rank != other.rank || timestamp != other.timestamp) return false;
  if (!content || !other.content) return !content && !other.content;
  return compareTexts(*content, *other.content) == 0;
}

ClipList ClipListEditor::build(std::vector<Clip> first, std::vector<Clip> then) {
  auto tree = std::make_shared<ClipList::Tree>();
  std::shared_ptr<ClipList::Tree::Chunk> chunk;
  qsizetype count = 0;
  // Full chunks are appended as they fill. For example, 400 rows with chunks of 384 give ends
  // {384, 400}.
  for (auto* rows : {&first, &then}) {
    for (Clip& entry : *rows) {
      if (!chunk) {
        chunk = std::make_shared<ClipList::Tree::Chunk>();
        chunk->reserve(kBuiltChunk);
      }
      chunk->push_back(std::move(entry));
      if (chunk->size() == kBuiltChunk) {
        tree->chunks.push_back(std::move(chunk));
        tree->ends.push_back(count += qsizetype(kBuiltChunk));
      }
    }
    // Each input's storage is freed once its clips have been moved out, before the next input is
    // read.
    rows->clear();
    rows->shrink_to_fit();
  }
  if (chunk) {
    count += qsizetype(chunk->size());
    tree->chunks.push_back(std::move(chunk));
    tree->ends.push_back(count);
  }
  // withoutChanges() puts the shared empty change list in place of the null pointer passed, so
  // changes() always has a vector to return.
  return ClipList(std::move(tree), nullptr, false).withoutChanges();
}

ClipListEditor::ClipListEditor(const ClipList& base)
    : tree_(std::make_shared<ClipList::Tree>(*base.tree_)), owned_(tree_->chunks.size(), false) {}

std::size_t ClipListEditor::chunkFor(const ClipListKey& key) const {
  const auto& chunks = tree_->chunks;
  // The chunks' last rows are in list order, so the test is true for a prefix of the chunks and
  // false after it. If the key comes after every last row, the result is chunks.size().
  const auto found = std::partition_point(chunks.begin(), chunks.end(), [&key](const auto& chunk) {
    return rowBefore(chunk->back(), key);
  });
  return std::size_t(found - chunks.begin());
}

ClipList::Tree::Chunk& ClipListEditor::writable(std::size_t chunk) {
  if (!owned_[chunk]) {
    // Only the first write to a chunk copies it. Later writes by the same editor change the copy
    // in place.
    tree_->chunks[chunk] = std::make_shared<ClipList::Tree::Chunk>(*tree_->chunks[chunk]);
    owned_[chunk] = true;
  }
  // Made here as a non-const chunk and shared with no snapshot yet.
  return const_cast<ClipList::Tree::Chunk&>(*tree_->chunks[chunk]);
}

void ClipListEditor::recountFrom(std::size_t chunk) {
  auto& ends = tree_->ends;
  // Splits and removals change the number of chunks. Totals before `chunk` are unaffected, and
  // each later total builds on the one just recomputed.
  ends.resize(tree_->chunks.size());
  for (std::size_t i = chunk; i < ends.size(); ++i)
    ends[i] = startOf(i) + qsizetype(tree_->chunks[i]->size());
}

bool ClipListEditor::remove(const ClipListKey& key) {
  const std::size_t c = chunkFor(key);
  if (c == tree_->chunks.size()) return false;
  const auto& rows = *tree_->chunks[c];
  const auto found = std::lower_bound(rows.begin(), rows.end(), key, rowBefore);
  if (found == rows.end() || !(ClipListKey::of(*found) == key)) return false;
  const std::size_t offset = std::size_t(found - rows.begin());
  // The step is recorded before the erase, at the row's index in the list as the earlier steps
  // left it.
  changes_.push_back({ClipListChange::Kind::kRemoved, startOf(c) + qsizetype(offset), 1});
  auto& chunk = writable(c);
  chunk.erase(chunk.begin() + std::ptrdiff_t(offset));
  // Dropping an emptied chunk keeps every chunk non-empty, which at(), iteration and chunkFor's
  // back() rely on.
  if (chunk.empty()) {
    tree_->chunks.erase(tree_->chunks.begin() + std::ptrdiff_t(c));
    owned_.erase(owned_.begin() + std::ptrdiff_t(c));
  }
  recountFrom(c);
  return true;
}

void ClipListEditor::insert(Clip entry) {
  auto& chunks = tree_->chunks;
  if (chunks.empty()) {
    chunks.push_back(std::make_shared<ClipList::Tree::Chunk>(1, std::move(entry)));
    owned_.push_back(true);
    changes_.push_back({ClipListChange::Kind::kInserted, 0, 1});
    recountFrom(0);
    return;
  }
  const ClipListKey key = ClipListKey::of(entry);
  // A key after every row has no chunk of its own, so it goes at the end of the last chunk.
  const std::size_t c = std::min(chunkFor(key), chunks.size() - 1);
  auto& chunk = writable(c);
  const auto at = std::lower_bound(chunk.begin(), chunk.end(), key, rowBefore);
  changes_.push_back(
      {ClipListChange::Kind::kInserted, startOf(c) + qsizetype(at - chunk.begin()), 1});
  chunk.insert(at, std::move(entry));
  if (chunk.size() > kMaxChunk) {
    // With kMaxChunk 512, a chunk that reaches 513 rows keeps 256, and a new owned chunk takes the
    // other 257.
    const auto middle = chunk.begin() + std::ptrdiff_t(chunk.size() / 2);
    auto second = std::make_shared<ClipList::Tree::Chunk>(std::make_move_iterator(middle),
                                                          std::make_move_iterator(chunk.end()));
    chunk.erase(middle, chunk.end());
    chunk.shrink_to_fit();
    chunks.insert(chunks.begin() + std::ptrdiff_t(c) + 1, std::move(second));
    owned_.insert(owned_.begin() + std::ptrdiff_t(c) + 1, true);
  }
  recountFrom(c);
}

void ClipListEditor::removeAll() {
  const qsizetype size = tree_->ends.empty() ? 0 : tree_->ends.back();
  if (size == 0) return;
  // One step removes every row. A fresh empty tree leaves the chunks of earlier snapshots
  // untouched.
  changes_.push_back({ClipListChange::Kind::kRemoved, 0, size});
  tree_ = std::make_shared<ClipList::Tree>();
  owned_.clear();
}

ClipList ClipListEditor::finish() {
  // Both the tree and the steps are moved out, so one editor makes one snapshot.
  return ClipList(std::move(tree_),
                  std::make_shared<const std::vector<ClipListChange>>(std::move(changes_)), true);
}

}  // namespace quillet
