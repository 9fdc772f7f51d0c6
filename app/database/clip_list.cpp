/*
 * Implements the read side of a ClipList snapshot over its shared Tree. Lookup by index
 * binary-searches the running totals in ends, and iteration walks chunk by chunk. The empty list
 * and the empty change list each point at one static instance, so every default ClipList and every
 * snapshot without changes shares them.
 */
#include "app/database/clip_list.h"

#include <algorithm>

#include "app/database/clip_list_editor.h"

namespace quillet {

namespace {

// Held through a pointer that is never deleted, so the shared empty tree stays valid even for
// lists destroyed after other statics are gone.
const std::shared_ptr<const ClipList::Tree>& emptyTree() {
  static const auto* tree =
      new std::shared_ptr<const ClipList::Tree>(std::make_shared<const ClipList::Tree>());
  return *tree;
}

const std::shared_ptr<const std::vector<ClipListChange>>& noChanges() {
  static const auto* changes = new std::shared_ptr<const std::vector<ClipListChange>>(
      std::make_shared<const std::vector<ClipListChange>>());
  return *changes;
}

}  // namespace

ClipList::ClipList() : tree_(emptyTree()), changes_(noChanges()) {}

ClipList::ClipList(std::shared_ptr<const Tree> tree,
                   std::shared_ptr<const std::vector<ClipListChange>> changes, bool incremental)
    : tree_(std::move(tree)), changes_(std::move(changes)), incremental_(incremental) {}

qsizetype ClipList::size() const {
  return tree_->ends.empty() ? 0 : tree_->ends.back();
}

const Clip& ClipList::at(qsizetype index) const {
  Q_ASSERT(index >= 0 && index < size());
  // upper_bound finds the first chunk whose running total exceeds index. With ends {384, 700},
  // index 383 gives chunk 0 at offset 383, and index 384 gives chunk 1, start 384, offset 0.
  const auto chunk = std::upper_bound(tree_->ends.begin(), tree_->ends.end(), index);
  const std::size_t c = std::size_t(chunk - tree_->ends.begin());
  const qsizetype start = c == 0 ? 0 : tree_->ends[c - 1];
  return (*tree_->chunks[c])[std::size_t(index - start)];
}

ClipList::const_iterator ClipList::begin() const {
  return const_iterator(tree_.get(), 0, 0);
}

ClipList::const_iterator ClipList::end() const {
  // The end position is one past the last chunk, at offset 0. operator++ reaches it by moving to
  // the next chunk's offset 0 when a chunk runs out, which relies on no chunk being empty.
  return const_iterator(tree_.get(), tree_->chunks.size(), 0);
}

const Clip& ClipList::const_iterator::operator*() const {
  return (*tree_->chunks[chunk_])[offset_];
}

ClipList::const_iterator& ClipList::const_iterator::operator++() {
  if (++offset_ == tree_->chunks[chunk_]->size()) {
    ++chunk_;
    offset_ = 0;
  }
  return *this;
}

QList<Clip> ClipList::toList() const {
  QList<Clip> clips;
  clips.reserve(size());
  for (const Clip& clip : *this) clips.append(clip);
  return clips;
}

const std::vector<ClipListChange>& ClipList::changes() const {
  return *changes_;
}

ClipList ClipList::withoutChanges() const {
  return ClipList(tree_, noChanges(), false);
}

bool ClipList::operator==(const ClipList& other) const {
  // Snapshots sharing one tree are equal at once; otherwise the clips are compared one by one.
  return tree_ == other.tree_ ||
         (size() == other.size() && std::equal(begin(), end(), other.begin()));
}

}  // namespace quillet
