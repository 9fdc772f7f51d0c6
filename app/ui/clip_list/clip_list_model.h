// ClipListModel: the rows of the clip list, a model over the latest value of
// the live clip list.
//
// It keeps the latest list (a snapshot it shares, not a copy) and shows the
// clips that pass ClipFilter (clip_filter.h) for the current search text and
// folder, in list order. Rows are positions in that filtered list.
//
// A list that says how it came from the one before (isIncremental() and
// changes(), as the store's snapshots do) is followed step by step: each
// removed or inserted clip that passes the filter becomes a row removal or
// insertion, so a new clip costs one filter entry and one inserted row, not
// a pass over the whole history. Any other list, and every change of the
// filter, resets the model.
//
// Whatever is kept beside each clip of the whole list (the measured row
// heights, clip_row_heights.h) follows the list through clipsReset(),
// clipsInserted() and clipsRemoved(), emitted before the rows change.
//
// Rows that stand for a clip (the hovered row, the copied row, a tap waiting
// out the double-click time) are tracked: trackRow() hands the model an int
// holding a row, and every change of the rows moves it with its clip, as
// rows are inserted or removed above it, another filter shows, another list
// comes or the clip itself moves (a pin); it becomes -1 when the clip is
// shown no more. Clips are known by their content. trackedRowsMoved() tells
// when a tracked row has moved.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/model/clip.h"
#include "app/ui/clip_list/clip_filter.h"

namespace quillet {

class ClipListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ClipListModel(QObject* parent = nullptr);

  // A new value of the live list: any list of clips with size() and at(), and
  // optionally isIncremental() and changes() (see the top of this file).
  template <typename List>
  void setClips(const List& list);

  qsizetype clipCount() const { return snapshot_.size; }
  // A new search text or folder resets the model, then emits filterChanged().
  void setFilter(const QString& searchText, std::optional<qint64> folderId);
  const QString& searchText() const { return searchText_; }
  std::optional<qint64> folderId() const { return folderId_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  // Qt::DisplayRole: the title, else the start of the content (for
  // accessibility).
  QVariant data(const QModelIndex& index, int role) const override;

  // The clip of `row`; 0 <= row < rowCount().
  const Clip& clipAt(int row) const { return snapshot_.at(shown_[size_t(row)]); }

  // The place of the clip of `row` in the whole list; 0 <= row < rowCount().
  qsizetype listIndexOf(int row) const { return shown_[size_t(row)]; }

  // The row of the clip with the content of `clip`, or -1.
  int rowOfClip(const Clip& clip) const;

  // Keeps `*row` with its clip from now on (see the top of this file); a row
  // outside the rows (-1) is left as it is. `row` must stay alive until
  // untrackRow().
  void trackRow(int* row);
  void untrackRow(int* row);

 Q_SIGNALS:
  // The rows are those of another search text or folder (after the reset).
  void filterChanged();
  // The whole list is another one of `clipCount` clips.
  void clipsReset(qsizetype clipCount);
  // `count` clips came into the whole list at `index`, or left it from there.
  void clipsInserted(qsizetype index, qsizetype count);
  void clipsRemoved(qsizetype index, qsizetype count);
  // A change of the rows moved a tracked row (after the rows changed).
  void trackedRowsMoved();

 private:
  // The list shown, kept alive by `keep`, read through `clip`.
  struct Snapshot {
    std::shared_ptr<const void> keep;
    const Clip& (*clip)(const void* list, qsizetype index) = nullptr;
    qsizetype size = 0;
    const Clip& at(qsizetype index) const { return clip(keep.get(), index); }
  };
  // One step of how a list came from the one before.
  struct Step {
    bool inserted;
    qsizetype index;
    qsizetype count;
  };

  // A tracked row during a change of the rows: the clip it stood for and
  // where, and the row it named before.
  struct HeldRow {
    int* row;
    Clip clip;
    qsizetype listIndex;
    int before;
  };

  template <typename List>
  static Snapshot snapshotOf(const List& list);
  // The tracked rows that name a row now, before a change.
  std::vector<HeldRow> holdTrackedRows() const;
  // Moves the held rows by a change of `count` rows at `row` (inserted when
  // positive, removed when negative; a removed row becomes -1).
  static void shiftHeldRows(std::vector<HeldRow>& held, int row, int count);
  // After the change: a held row without its row yet looks for its clip;
  // tells trackedRowsMoved() when one moved.
  void settleHeldRows(std::vector<HeldRow>& held);
  // Reads the clips of the list shown, for the filter.
  ClipFilter::ClipAt clipAt() const;
  void resetTo(Snapshot snapshot);
  void follow(Snapshot snapshot, const std::vector<Step>& steps);

  Snapshot snapshot_;
  ClipFilter filter_;
  QString searchText_;
  std::optional<qint64> folderId_;
  std::vector<int> shown_;  // list indexes of the rows, ascending
  std::vector<int*> tracked_;
};

template <typename List>
ClipListModel::Snapshot ClipListModel::snapshotOf(const List& list) {
  Snapshot snapshot;
  snapshot.keep = std::make_shared<const List>(list);
  snapshot.clip = [](const void* held, qsizetype index) -> const Clip& {
    return static_cast<const List*>(held)->at(index);
  };
  snapshot.size = qsizetype(list.size());
  return snapshot;
}

template <typename List>
void ClipListModel::setClips(const List& list) {
  if constexpr (requires {
                  list.isIncremental();
                  list.changes();
                }) {
    if (list.isIncremental()) {
      std::vector<Step> steps;
      for (const auto& change : list.changes())
        steps.push_back({change.kind == std::decay_t<decltype(change)>::Kind::kInserted,
                         qsizetype(change.index), qsizetype(change.count)});
      follow(snapshotOf(list), steps);
      return;
    }
  }
  resetTo(snapshotOf(list));
}

}  // namespace quillet
