// ClipListModel: the rows of the clip list, a model over the latest value of
// the live clip list.
//
// It holds the latest list and shows the clips that pass ClipFilter
// (clip_filter.h) for the current search text and folder, in list order. Rows
// are positions in that filtered list. Every change of the list or of the
// filter resets the model (the filtered rows can change anywhere); the list
// view keeps its scroll position and the measured heights of the rows.
//
// Beside each clip the model keeps the height the view measured for its row
// at one width, so a clip that moves (a new clip above it, a search) is not
// measured again.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "app/model/clip.h"
#include "app/ui/clip_list/clip_filter.h"

namespace quillet {

class ClipListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ClipListModel(QObject* parent = nullptr);

  // A new value of the live list.
  void setClips(QList<Clip> clips);
  const QList<Clip>& clips() const { return clips_; }

  void setFilter(const QString& searchText, std::optional<qint64> folderId);
  const QString& searchText() const { return searchText_; }
  std::optional<qint64> folderId() const { return folderId_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  // Qt::DisplayRole: the title, else the start of the content (for
  // accessibility); Qt::ToolTipRole: nothing.
  QVariant data(const QModelIndex& index, int role) const override;

  // The clip of `row`; 0 <= row < rowCount().
  const Clip& clipAt(int row) const { return clips_[shown_[size_t(row)]]; }

  // The height measured for `row` at `width`, or none.
  std::optional<int> measuredHeight(int row, int width) const;
  void setMeasuredHeight(int row, int width, int height);
  // Forgets every measured height (the fonts or the locale changed).
  void forgetMeasuredHeights();

 private:
  struct Measured {
    int width = -1;
    int height = 0;
  };
  void refilter();

  QList<Clip> clips_;
  ClipFilter filter_;
  std::vector<Measured> measured_;
  QString searchText_;
  std::optional<qint64> folderId_;
  std::vector<int> shown_;
};

}  // namespace quillet
