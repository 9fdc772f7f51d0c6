// ClipFilter: which clips the list shows for a search text and a folder.
//
// A clip is shown when
//   - the search text is empty, or its lower-cased form is a substring of the
//     lower-cased content (text clips only: an image clip's content is never
//     searched), title or tags text (the whole stored text, separators
//     included); a missing text never matches; and
//   - no folder is selected, or the clip's folder id equals the selected one.
// Lower-casing is QString::toLower(), which does not depend on the locale.
//
// The filter runs over the whole list at every keystroke, on the clips' own
// UTF-8 bytes (substring tests on UTF-8 give the same answers as on the
// characters, and a byte search is the fastest there is). Where lower-casing
// changes no character of a clip's texts but the ASCII capitals, the search
// compares bytes with ASCII capitals folded, which is exact there and costs
// no copy; only a clip with other capitals ("Über", "ΑΒΓ") keeps a
// lower-cased copy of its texts beside it. The history can be long, so copies
// of every text would cost as much memory again as the texts themselves.
//
// The filter reads the clips from the list it mirrors (a ClipAt given to each
// search) and follows that list through reset(), insert() and remove(), so a
// new clip costs one entry, not a pass over the whole history. Finding which
// case a clip is takes a pass over its texts: a clip whose texts are longer
// than kEntryMadeAtOnce bytes (a clipboard text can be hundreds of megabytes)
// is looked at by the first search that reaches it instead, which reads the
// texts anyway, so that taking such a clip in reads none of it.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/clip.h"

namespace quillet {

class ClipFilter {
 public:
  // The clip at an index of the list the filter follows; called from several
  // threads at once during a search.
  using ClipAt = std::function<const Clip&(qsizetype index)>;

  static constexpr qsizetype kEntryMadeAtOnce = 1 << 20;

  // Entries for the clips of `first`..`last` (any input range of Clip), with
  // room for a few new clips (spareFor) before the entries grow.
  template <typename Iterator>
  void reset(Iterator first, Iterator last) {
    std::vector<Entry> entries;
    pending_ = 0;
    for (; first != last; ++first) entries.push_back(entryWhenAdded(*first));
    entries_ = std::vector<Entry>();
    entries_.reserve(entries.size() + spareFor(entries.size()));
    std::move(entries.begin(), entries.end(), std::back_inserter(entries_));
  }
  template <typename Iterator>
  void insert(qsizetype index, Iterator first, Iterator last) {
    std::vector<Entry> added;
    for (; first != last; ++first) added.push_back(entryWhenAdded(*first));
    entries_.insert(entries_.begin() + index, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
  }
  void remove(qsizetype index, qsizetype count);
  qsizetype size() const { return qsizetype(entries_.size()); }
  // The room kept beside a list of `size` clips for clips still to come: a
  // vector that has to grow doubles, which for a long history is megabytes.
  static size_t spareFor(size_t size) { return size / 64 + 64; }

  // The indexes of the clips that pass, in list order; `clips` reads the
  // list the entries were made for.
  std::vector<int> apply(const ClipAt& clips, const QString& searchText,
                         std::optional<qint64> folderId);
  // The indexes of `candidates` (ascending) whose clips pass.
  std::vector<int> applyTo(const ClipAt& clips, const std::vector<int>& candidates,
                           const QString& searchText, std::optional<qint64> folderId);
  // Whether `clip`, whose entry is at `index`, passes.
  bool passes(const Clip& clip, qsizetype index, const QString& searchText,
              std::optional<qint64> folderId);

  // The one-clip form of apply(), for checks and callers without an index.
  static bool matches(const Clip& clip, const QString& searchText, std::optional<qint64> folderId);

 private:
  // Null when the clip's own bytes are searched with ASCII capitals folded;
  // otherwise the lower-cased content (text clips), title and tags, each
  // followed by a 0xFF byte, which no UTF-8 text holds, so no match spans
  // two of them.
  // An entry holding a null QByteArray is not made yet (see the top).
  using Entry = std::unique_ptr<const QByteArray>;
  static Entry entryFor(const Clip& clip);
  static bool isPending(const Entry& entry) { return entry && entry->isNull(); }
  // entryFor(), or a pending entry for a clip of long texts.
  Entry entryWhenAdded(const Clip& clip);
  // Makes the pending entries of the clips at these indexes, for a search.
  template <typename Indexes>
  void makePendingEntries(const ClipAt& clips, const Indexes& indexes);
  static QByteArray needleFor(const QString& searchText);
  static bool entryPasses(const Clip& clip, const Entry& entry, const QByteArray& needle,
                          std::optional<qint64> folderId);

  std::vector<Entry> entries_;
  qsizetype pending_ = 0;  // entries not made yet
};

}  // namespace quillet
