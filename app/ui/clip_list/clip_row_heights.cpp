/*
 * Keeps one quint16 height per clip, in the order of the followed model's whole list, with 0
 * meaning not measured. The model's reset, insert and remove signals keep the vector in step with
 * that list. Rows map to list positions through listIndexOf(). Every stored height belongs to the
 * single width in width_.
 */
#include "app/ui/clip_list/clip_row_heights.h"

#include <algorithm>
#include <limits>

namespace quillet {

void ClipRowHeights::follow(const ClipListModel* model) {
  if (model_ == model) return;
  // Stops the previous model's signals from editing a vector that no longer matches it.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  reset(model ? model->clipCount() : 0);
  if (!model) return;
  connect(model, &ClipListModel::clipsReset, this, &ClipRowHeights::reset);
  connect(model, &ClipListModel::clipsInserted, this, [this](qsizetype index, qsizetype count) {
    // New clips get 0 at their list position, so the heights of the clips after them shift with
    // them.
    heights_.insert(heights_.begin() + index, size_t(count), 0);
  });
  connect(model, &ClipListModel::clipsRemoved, this, [this](qsizetype index, qsizetype count) {
    heights_.erase(heights_.begin() + index, heights_.begin() + index + count);
  });
}

void ClipRowHeights::reset(qsizetype clipCount) {
  // A fresh vector drops the old capacity; the reserve adds the spare ClipFilter::spareFor() gives
  // for this count.
  heights_ = std::vector<quint16>();
  heights_.reserve(size_t(clipCount) + ClipFilter::spareFor(size_t(clipCount)));
  heights_.assign(size_t(clipCount), 0);
}

std::optional<int> ClipRowHeights::at(int row, int width) const {
  if (!model_ || width != width_) return std::nullopt;
  // The row goes through listIndexOf() because heights are stored by list position, not by row.
  const quint16 height = heights_[size_t(model_->listIndexOf(row))];
  if (height == 0) return std::nullopt;
  return height;
}

void ClipRowHeights::set(int row, int width, int height) {
  if (!model_) return;
  if (width != width_) {
    // Only one width is kept: a height measured at a new width wipes all the others.
    std::fill(heights_.begin(), heights_.end(), quint16(0));
    width_ = width;
  }
  heights_[size_t(model_->listIndexOf(row))] =
      height > 0 && height <= std::numeric_limits<quint16>::max() ? quint16(height) : 0;
}

void ClipRowHeights::forget() {
  std::fill(heights_.begin(), heights_.end(), quint16(0));
}

}  // namespace quillet
