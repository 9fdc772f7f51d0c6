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
// The filter runs over the whole list at every keystroke, so each clip's
// searchable texts are kept lower-cased beside it, as UTF-8 (substring tests
// on UTF-8 give the same answers as on the characters, and a byte search is
// the fastest there is). The filter follows the list it mirrors through
// reset(), insert() and remove(), so a new clip costs one entry, not a pass
// over the whole history.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "app/model/clip.h"

namespace quillet {

class ClipFilter {
 public:
  // Entries for the clips of `first`..`last` (any input range of Clip).
  template <typename Iterator>
  void reset(Iterator first, Iterator last) {
    entries_.clear();
    for (; first != last; ++first) entries_.push_back(entryFor(*first));
  }
  template <typename Iterator>
  void insert(qsizetype index, Iterator first, Iterator last) {
    std::vector<Entry> added;
    for (; first != last; ++first) added.push_back(entryFor(*first));
    entries_.insert(entries_.begin() + index, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
  }
  void remove(qsizetype index, qsizetype count);
  qsizetype size() const { return qsizetype(entries_.size()); }

  // The indexes of the clips that pass, in list order.
  std::vector<int> apply(const QString& searchText, std::optional<qint64> folderId) const;
  // The indexes of `candidates` (ascending) whose clips pass.
  std::vector<int> applyTo(const std::vector<int>& candidates, const QString& searchText,
                           std::optional<qint64> folderId) const;
  // Whether the clip at `index` passes.
  bool passes(qsizetype index, const QString& searchText, std::optional<qint64> folderId) const;

  // The one-clip form of apply(), for checks and callers without an index.
  static bool matches(const Clip& clip, const QString& searchText, std::optional<qint64> folderId);

 private:
  struct Entry {
    // Lower-cased content (text clips), title and tags, each followed by a
    // 0xFF byte, which no UTF-8 text holds, so no match spans two of them.
    QByteArray haystack;
    std::optional<qint64> folderId;
  };
  static Entry entryFor(const Clip& clip);
  static QByteArray needleFor(const QString& searchText);
  static bool entryPasses(const Entry& entry, const QByteArray& needle,
                          std::optional<qint64> folderId);

  std::vector<Entry> entries_;
};

}  // namespace quillet
