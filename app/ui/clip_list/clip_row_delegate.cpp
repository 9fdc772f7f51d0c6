/*
 * Lays out, measures and paints the rows of a ClipListModel, keeping two caches. layouts_ holds a
 * ClipRowLayout per (row, width) and is built on demand by rowLayout(). heights_ holds per-clip
 * heights for the followed model only, and rowHeight() reads it before building any layout.
 * paint() and sizeHint() both go through these two methods. setStyle() and setLocale() clear both
 * caches, while setDoneMark() and the links_ callback clear only the layouts.
 */
#include "app/ui/clip_list/clip_row_delegate.h"

#include <QPainter>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_date_format.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_thumbnail_painter.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {
namespace {

// Layouts kept: a few pages of rows, not everything ever scrolled past.
constexpr qsizetype kKeptLayouts = 256;

}  // namespace

ClipRowDelegate::ClipRowDelegate(QObject* parent)
    : QAbstractItemDelegate(parent),
      // Until its view puts it in the language of the view's scope.
      dates_(std::make_unique<ClipDateFormat>(UiScope::localeOf(nullptr).toTag())),
      imageLabel_(UiScope::localizationsOf(nullptr).imageLabel()),
      thumbnails_(std::make_unique<ClipThumbnailPainter>()),
      links_([this] {
        // Runs when a long text's link check finishes: dropping every layout makes the next paint
        // rebuild rows with the new hasLink_, and linkFound asks the view to repaint. Measured
        // heights are kept.
        layouts_.clear();
        Q_EMIT linkFound();
      }) {}

ClipRowDelegate::~ClipRowDelegate() = default;

void ClipRowDelegate::setStyle(const QWidget* widget) {
  style_ = ClipRowStyle::of(widget);
  layouts_.clear();
  heights_.forget();
}

void ClipRowDelegate::setLocale(const QString& localeTag, const QString& imageLabel) {
  // Same tag and label: return early so the caches are not thrown away for nothing.
  if (localeTag == dates_->localeTag() && imageLabel == imageLabel_) return;
  dates_ = std::make_unique<ClipDateFormat>(localeTag);
  imageLabel_ = imageLabel;
  layouts_.clear();
  heights_.forget();
}

void ClipRowDelegate::setThumbnailPainter(std::unique_ptr<ClipThumbnailPainter> painter) {
  // A null painter falls back to the placeholder, so thumbnails_ is never null; paint()
  // dereferences it.
  thumbnails_ = painter ? std::move(painter) : std::make_unique<ClipThumbnailPainter>();
}

void ClipRowDelegate::setDoneMark(int row, const QImage& frame) {
  // The done mark's row is laid out with the mark's slot, the others with
  // the copy button's.
  if (row != doneRow_) layouts_.clear();
  doneRow_ = row;
  doneFrame_ = frame;
}

const ClipRowLayout& ClipRowDelegate::rowLayout(const ClipListModel& model, int row,
                                                int width) const {
  const Key key{row, width};
  auto found = layouts_.constFind(key);
  // The layout lives behind a shared_ptr in the hash, so the reference stays valid until layouts_
  // is cleared. Callers use it before their next rowLayout() call, which may clear the cache.
  if (found != layouts_.constEnd()) return **found;
  const ClipRowContext context{style_, *dates_, imageLabel_, style_.direction, &links_};
  auto layout =
      std::make_shared<const ClipRowLayout>(model.clipAt(row), width, row == doneRow_, context);
  // The done row's end slot is 22 pixels, not 20, so its height may differ; it is never recorded
  // as the clip's height. Heights are recorded only for the followed model.
  if (row != doneRow_ && heights_.model() == &model) heights_.set(row, width, layout->height());
  // Clears everything rather than evicting one entry; the check runs before the insert, so the
  // hash holds at most 257 layouts.
  if (layouts_.size() > kKeptLayouts) layouts_.clear();
  return **layouts_.insert(key, std::move(layout));
}

int ClipRowDelegate::rowHeight(const ClipListModel& model, int row, int width) const {
  // The done row always gets a fresh layout, since its cached height would belong to the
  // copy-button slot.
  if (row != doneRow_) {
    if (heights_.model() == &model) {
      if (const std::optional<int> height = heights_.at(row, width)) return *height;
    }
  }
  return rowLayout(model, row, width).height();
}

void ClipRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const auto* model = qobject_cast<const ClipListModel*>(index.model());
  // An index from any other model paints nothing.
  if (!model) return;
  const int row = index.row();
  painter->save();
  // The layout paints from its own origin, so the painter is moved to the row's corner;
  // save/restore undoes this for the next row.
  painter->translate(option.rect.topLeft());
  rowLayout(*model, row, option.rect.width())
      .paint(painter, model->clipAt(row), style_, option.state & QStyle::State_MouseOver,
             row == doneRow_ ? doneFrame_ : QImage(), *thumbnails_);
  painter->restore();
}

QSize ClipRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto* model = qobject_cast<const ClipListModel*>(index.model());
  // Unknown model: an empty size.
  if (!model) return {};
  return {option.rect.width(), rowHeight(*model, index.row(), option.rect.width())};
}

}  // namespace quillet
