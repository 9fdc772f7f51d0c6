#include "app/ui/clip_list/clip_list_model.h"

#include <algorithm>
#include <numeric>

namespace quillet {
namespace {

// The start of a clip's text for accessibility: enough to recognise it.
constexpr qsizetype kAccessibleTextBytes = 200;

}  // namespace

ClipListModel::ClipListModel(QObject* parent) : QAbstractListModel(parent) {}

void ClipListModel::trackRow(int* row) {
  if (std::find(tracked_.begin(), tracked_.end(), row) == tracked_.end()) tracked_.push_back(row);
}

void ClipListModel::untrackRow(int* row) {
  tracked_.erase(std::remove(tracked_.begin(), tracked_.end(), row), tracked_.end());
}

std::vector<ClipListModel::HeldRow> ClipListModel::holdTrackedRows() const {
  std::vector<HeldRow> held;
  for (int* row : tracked_)
    if (*row >= 0 && *row < rowCount())
      held.push_back({row, clipAt(*row), listIndexOf(*row), *row});
  return held;
}

void ClipListModel::shiftHeldRows(std::vector<HeldRow>& held, int row, int count) {
  for (HeldRow& entry : held) {
    int& at = *entry.row;
    if (at < row) continue;
    if (count < 0 && at < row - count)
      at = -1;
    else
      at += count;
  }
}

void ClipListModel::settleHeldRows(std::vector<HeldRow>& held) {
  bool moved = false;
  for (HeldRow& entry : held) {
    if (*entry.row < 0) *entry.row = rowOfClip(entry.clip);
    moved = moved || *entry.row != entry.before;
  }
  if (moved) Q_EMIT trackedRowsMoved();
}

int ClipListModel::rowOfClip(const Clip& clip) const {
  const std::optional<QByteArrayView> content = clip.contentUtf8();
  if (!content) return -1;
  for (int row = 0; row < rowCount(); ++row) {
    const std::optional<QByteArrayView> other = clipAt(row).contentUtf8();
    if (other && *other == *content) return row;
  }
  return -1;
}

void ClipListModel::resetTo(Snapshot snapshot) {
  std::vector<HeldRow> held = holdTrackedRows();
  beginResetModel();
  snapshot_ = std::move(snapshot);
  struct Iterator {
    const Snapshot* list;
    qsizetype index;
    const Clip& operator*() const { return list->at(index); }
    Iterator& operator++() { return ++index, *this; }
    bool operator!=(const Iterator& other) const { return index != other.index; }
  };
  filter_.reset(Iterator{&snapshot_, 0}, Iterator{&snapshot_, snapshot_.size});
  Q_EMIT clipsReset(snapshot_.size);
  shown_ = filter_.apply(clipAt(), searchText_, folderId_);
  shown_.reserve(shown_.size() + ClipFilter::spareFor(shown_.size()));
  endResetModel();
  // Another list: the clips are looked for by their contents.
  for (HeldRow& entry : held) *entry.row = -1;
  settleHeldRows(held);
}

// Applies the steps to the filter entries and the rows, one row removal or
// insertion per step. The clips a step inserts are read from the new list at
// the places they end up at, which a first pass over the steps finds.
void ClipListModel::follow(Snapshot snapshot, const std::vector<Step>& steps) {
  // First pass: where each inserted clip ends up (-1: a later step removed
  // it again). Inserted clips are numbered in the order of the steps.
  std::vector<qsizetype> origin(size_t(snapshot_.size));
  std::iota(origin.begin(), origin.end(), 0);
  qsizetype insertedCount = 0;
  for (const Step& step : steps) {
    if (step.index < 0 || step.count < 0 || step.index > qsizetype(origin.size()) ||
        (!step.inserted && step.index + step.count > qsizetype(origin.size()))) {
      // Steps that do not fit the list shown: start again from the whole list.
      return resetTo(std::move(snapshot));
    }
    if (step.inserted) {
      std::vector<qsizetype> markers(size_t(step.count));
      for (qsizetype& marker : markers) marker = -1 - insertedCount++;
      origin.insert(origin.begin() + step.index, markers.begin(), markers.end());
    } else {
      origin.erase(origin.begin() + step.index, origin.begin() + step.index + step.count);
    }
  }
  if (qsizetype(origin.size()) != snapshot.size) return resetTo(std::move(snapshot));
  std::vector<qsizetype> finalIndex(size_t(insertedCount), -1);
  for (qsizetype i = 0; i < qsizetype(origin.size()); ++i)
    if (origin[size_t(i)] < 0) finalIndex[size_t(-1 - origin[size_t(i)])] = i;

  // Second pass: the entries, what is kept beside the clips and the rows.
  std::vector<HeldRow> held = holdTrackedRows();
  qsizetype inserted = 0;
  for (const Step& step : steps) {
    const auto first = std::lower_bound(shown_.begin(), shown_.end(), int(step.index));
    if (step.inserted) {
      std::vector<Clip> clips;
      for (qsizetype k = 0; k < step.count; ++k) {
        const qsizetype at = finalIndex[size_t(inserted++)];
        clips.push_back(at >= 0 ? snapshot.at(at) : Clip());
      }
      filter_.insert(step.index, clips.cbegin(), clips.cend());
      Q_EMIT clipsInserted(step.index, step.count);
      const int row = int(first - shown_.begin());
      for (auto it = first; it != shown_.end(); ++it) *it += int(step.count);
      std::vector<int> passing;
      for (qsizetype k = 0; k < step.count; ++k)
        if (filter_.passes(clips[size_t(k)], step.index + k, searchText_, folderId_))
          passing.push_back(int(step.index + k));
      if (passing.empty()) continue;
      beginInsertRows({}, row, row + int(passing.size()) - 1);
      shown_.insert(shown_.begin() + row, passing.begin(), passing.end());
      shiftHeldRows(held, row, int(passing.size()));
      endInsertRows();
    } else {
      const auto last = std::lower_bound(first, shown_.end(), int(step.index + step.count));
      const int row = int(first - shown_.begin());
      const int removedRows = int(last - first);
      if (removedRows > 0) beginRemoveRows({}, row, row + removedRows - 1);
      filter_.remove(step.index, step.count);
      Q_EMIT clipsRemoved(step.index, step.count);
      const auto kept = shown_.erase(first, last);
      for (auto it = kept; it != shown_.end(); ++it) *it -= int(step.count);
      if (removedRows > 0) {
        shiftHeldRows(held, row, -removedRows);
        endRemoveRows();
      }
    }
  }
  snapshot_ = std::move(snapshot);
  // A removed clip that came back in the same change (a moved one) is found
  // among the new rows.
  settleHeldRows(held);
}

void ClipListModel::setFilter(const QString& searchText, std::optional<qint64> folderId) {
  if (searchText == searchText_ && folderId == folderId_) return;
  std::vector<HeldRow> held = holdTrackedRows();
  // A search that only grows (the next letter typed) in the same folder can
  // only narrow what is shown: only the rows shown now are searched again.
  const bool narrows = folderId == folderId_ && !searchText_.isEmpty() &&
                       searchText.toLower().contains(searchText_.toLower());
  beginResetModel();
  shown_ = narrows ? filter_.applyTo(clipAt(), shown_, searchText, folderId)
                   : filter_.apply(clipAt(), searchText, folderId);
  shown_.reserve(shown_.size() + ClipFilter::spareFor(shown_.size()));
  searchText_ = searchText;
  folderId_ = folderId;
  endResetModel();
  // The same list: a clip still shown is found by its place in it.
  for (HeldRow& entry : held) {
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), int(entry.listIndex));
    *entry.row = at != shown_.end() && *at == entry.listIndex ? int(at - shown_.begin()) : -1;
    entry.clip = Clip();  // one that is not shown is not looked for
  }
  settleHeldRows(held);
  Q_EMIT filterChanged();
}

ClipFilter::ClipAt ClipListModel::clipAt() const {
  return [this](qsizetype index) -> const Clip& { return snapshot_.at(index); };
}

int ClipListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  const Clip& clip = clipAt(index.row());
  if (const std::optional<QString> title = clip.title(); title && !title->isEmpty()) return *title;
  if (clip.isImage()) return {};
  const QByteArrayView content = clip.contentUtf8().value_or(QByteArrayView());
  return QString::fromUtf8(content.first(std::min(content.size(), kAccessibleTextBytes)));
}

}  // namespace quillet
