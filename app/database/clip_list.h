// ClipList: one emission of the live clip list (ClipDao::clipsStream), an
// immutable snapshot of the listed clips in display order: pinned clips
// first, then the newest first (clips with the same pin and timestamp in an
// order of their contents).
//
// Copying a ClipList copies two pointers; the clips themselves are shared
// between the snapshots. The store keeps the list in chunks of a few hundred
// clips, and a committed write makes the next snapshot by copying only the
// chunks it touched, so successive emissions share almost all their memory.
// A snapshot never changes: a screen may keep one as long as it likes, read
// it from any thread, and drop it whenever.
//
// What a subscriber gets with each emission:
//   - the whole list, as it is after the commit (size(), at(), iteration);
//   - changes(): how the list emitted before to the same subscriber became
//     this one, as steps that, applied in order to that list, give this one.
//     Each step removes or inserts `count` consecutive rows at `index`, an
//     index into the list as the steps before it left it. A moved clip (a
//     pin, a clip copied again) is a removal and an insertion.
//   - isIncremental() false (and no steps) when there is nothing to compare
//     with: the first emission to a subscriber, and after the store re-read
//     the whole list (at open, or after a write it did not make itself). Take
//     the whole list then.
// A model can therefore follow the list in O(changes):
//   if (!list.isIncremental()) { beginResetModel(); rows = list; endResetModel(); }
//   else for (const ClipListChange& step : list.changes()) ... beginRemoveRows(...)
#pragma once

#include <QList>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "app/model/clip.h"

namespace quillet {

struct ClipListChange {
  enum class Kind { kRemoved, kInserted };
  Kind kind;
  qsizetype index;
  qsizetype count;

  bool operator==(const ClipListChange&) const = default;
};

class ClipList {
 public:
  struct Tree;  // the chunks (clip_list_editor.h)

  // Walks the clips in list order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Clip;
    using difference_type = std::ptrdiff_t;
    using pointer = const Clip*;
    using reference = const Clip&;

    const_iterator() = default;
    reference operator*() const;
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const {
      return chunk_ == other.chunk_ && offset_ == other.offset_;
    }

   private:
    friend class ClipList;
    const_iterator(const Tree* tree, std::size_t chunk, std::size_t offset)
        : tree_(tree), chunk_(chunk), offset_(offset) {}
    const Tree* tree_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
  };

  // The empty list.
  ClipList();

  qsizetype size() const;
  bool isEmpty() const { return size() == 0; }
  // The clip at `index` (0 is the top of the list); 0 <= index < size().
  // Takes a binary search over the chunks, not a walk.
  const Clip& at(qsizetype index) const;
  const Clip& operator[](qsizetype index) const { return at(index); }
  const_iterator begin() const;
  const_iterator end() const;

  // A copy of the clips in list order (copies share each clip's texts).
  QList<Clip> toList() const;

  // See the top of this file.
  bool isIncremental() const { return incremental_; }
  const std::vector<ClipListChange>& changes() const;

  // The same snapshot, saying nothing of how it came about
  // (isIncremental() false).
  ClipList withoutChanges() const;

  // The same clips in the same order (changes() not compared).
  bool operator==(const ClipList& other) const;

 private:
  friend class ClipListEditor;
  ClipList(std::shared_ptr<const Tree> tree,
           std::shared_ptr<const std::vector<ClipListChange>> changes, bool incremental);

  std::shared_ptr<const Tree> tree_;
  std::shared_ptr<const std::vector<ClipListChange>> changes_;
  bool incremental_ = false;
};

}  // namespace quillet
