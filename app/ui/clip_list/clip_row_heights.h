// ClipRowHeights: the heights measured for the rows of a ClipListModel, kept
// by the delegate that measures them.
//
// A height is kept beside its clip (by the clip's place in the model's whole
// list, not by row), so a clip that moves (a new clip above it, a search) is
// not measured again: the heights follow the model's list step by step as it
// changes (ClipListModel::clipsReset, clipsInserted, clipsRemoved). Heights
// at one width only, two bytes a clip: a height set at another width forgets
// the others. Taller rows (thousands of tags) are not kept and are measured
// each time.
#pragma once

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

#include "app/ui/clip_list/clip_list_model.h"

namespace quillet {

class ClipRowHeights : public QObject {
  Q_OBJECT

 public:
  ClipRowHeights() = default;

  // Keeps the heights of `model`'s rows from now on, none measured yet.
  void follow(const ClipListModel* model);
  const ClipListModel* model() const { return model_; }

  // The height measured for `row` of the followed model at `width`, or none.
  std::optional<int> at(int row, int width) const;
  void set(int row, int width, int height);
  // Forgets every height (the fonts or the locale changed).
  void forget();

 private:
  void reset(qsizetype clipCount);

  QPointer<const ClipListModel> model_;
  std::vector<quint16> heights_;  // by list index; 0: not measured
  int width_ = -1;
};

}  // namespace quillet
