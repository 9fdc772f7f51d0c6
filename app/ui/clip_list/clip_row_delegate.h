// ClipRowDelegate: lays out and paints the rows of a ClipListModel.
//
// It holds what rows are drawn with (the fonts and colours of the window, the
// date format of the screen's locale, the image label, the thumbnails) and
// the layouts of the rows near the view, so a row is laid out once while it
// is in view. The heights it measures are kept per clip (clip_row_heights.h)
// for the model it follows (followModel()).
// ClipListView draws through it; a row's hover comes from the option's
// State_MouseOver, the done mark's frame from setDoneMark().
#pragma once

#include <QAbstractItemDelegate>
#include <QHash>
#include <QImage>

#include <memory>

#include "app/ui/clip_list/clip_links.h"
#include "app/ui/clip_list/clip_row_heights.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/clip_list/clip_row_style.h"

namespace quillet {

class ClipDateFormat;
class ClipListModel;
class ClipThumbnailPainter;

class ClipRowDelegate : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  explicit ClipRowDelegate(QObject* parent = nullptr);
  ~ClipRowDelegate() override;

  // The model whose rows' heights it keeps (its view's).
  void followModel(const ClipListModel* model) { heights_.follow(model); }
  // The fonts and colours of `widget`'s window; forgets every layout and
  // measured height.
  void setStyle(const QWidget* widget);
  // The locale tag of the dates ("en", "zh-Hant") and the label of images
  // without a title or size; forgets every layout and measured height.
  void setLocale(const QString& localeTag, const QString& imageLabel);
  // The thumbnails of image rows; a placeholder painter until one is given.
  void setThumbnailPainter(std::unique_ptr<ClipThumbnailPainter> painter);
  ClipThumbnailPainter* thumbnailPainter() const { return thumbnails_.get(); }
  // The row that shows the done mark, and the mark's current frame.
  void setDoneMark(int row, const QImage& frame);
  const ClipRowStyle& style() const { return style_; }

  // The layout of `row` at `width`.
  const ClipRowLayout& rowLayout(const ClipListModel& model, int row, int width) const;
  // The height of `row` at `width`, measured once per clip and width (for
  // the followed model).
  int rowHeight(const ClipListModel& model, int row, int width) const;
  // Forget the layouts (the rows or the width changed).
  void forgetLayouts() { layouts_.clear(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  // A long text was found to hold a link after its row was laid out
  // (clip_links.h): the rows are to be painted again.
  void linkFound();

 private:
  ClipRowStyle style_;
  std::unique_ptr<ClipDateFormat> dates_;
  QString imageLabel_;
  std::unique_ptr<ClipThumbnailPainter> thumbnails_;
  int doneRow_ = -1;
  QImage doneFrame_;
  struct Key {
    int row;
    int width;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.row, key.width); }
  mutable QHash<Key, std::shared_ptr<const ClipRowLayout>> layouts_;
  mutable ClipLinks links_;
  mutable ClipRowHeights heights_;
};

}  // namespace quillet
