#include "app/ui/clip_list/clip_list_model.h"

#include <algorithm>

namespace quillet {
namespace {

// The start of a clip's text for accessibility: enough to recognise it.
constexpr qsizetype kAccessibleTextBytes = 200;

}  // namespace

ClipListModel::ClipListModel(QObject* parent) : QAbstractListModel(parent) {}

void ClipListModel::setClips(QList<Clip> clips) {
  beginResetModel();
  clips_ = std::move(clips);
  filter_.reset(clips_.cbegin(), clips_.cend());
  measured_.assign(size_t(clips_.size()), Measured{});
  shown_ = filter_.apply(searchText_, folderId_);
  endResetModel();
}

void ClipListModel::setFilter(const QString& searchText, std::optional<qint64> folderId) {
  if (searchText == searchText_ && folderId == folderId_) return;
  beginResetModel();
  searchText_ = searchText;
  folderId_ = folderId;
  shown_ = filter_.apply(searchText_, folderId_);
  endResetModel();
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

std::optional<int> ClipListModel::measuredHeight(int row, int width) const {
  const Measured& measured = measured_[size_t(shown_[size_t(row)])];
  if (measured.width != width) return std::nullopt;
  return measured.height;
}

void ClipListModel::setMeasuredHeight(int row, int width, int height) {
  measured_[size_t(shown_[size_t(row)])] = {width, height};
}

void ClipListModel::forgetMeasuredHeights() {
  std::fill(measured_.begin(), measured_.end(), Measured{});
}

}  // namespace quillet
