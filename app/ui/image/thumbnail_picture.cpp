/*
 * Loads, decodes and paints the thumbnail of a clip. setClip() compares the clip's image fields
 * with those of the last load, and only when they differ does it start run() under a new
 * generation number. run() awaits the load and then decodes the bytes on a background task. After
 * each wait it stops if generation_ has moved on. show() records the outcome and emits changed(),
 * and the owner then repaints through paint().
 */
#include "app/ui/image/thumbnail_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "app/image/picture_decoding.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/theme.h"
#include "core/awaitables.h"

namespace quillet {

ThumbnailPicture::ThumbnailPicture(ImageLoad load, qreal size, QObject* parent)
    : QObject(parent), load_(std::move(load)), size_(size) {}

ThumbnailPicture::ImageFields ThumbnailPicture::imageFieldsOf(const Clip& clip) {
  return {clip.imageId(), clip.imageThumbnailStorageKey(), clip.imageThumbnailByteSize()};
}

void ThumbnailPicture::setClip(const Clip& clip) {
  clip_ = clip;
  const ImageFields fields = imageFieldsOf(clip);
  // loadedFields_ starts empty, so the first clip never equals it and always starts a load; after
  // that, only a change in one of the three image fields gets past this check.
  if (loadedFields_ == fields) return;
  loadedFields_ = fields;
  loading_ = true;
  // generation_ is raised before run() copies it, so this run matches generation_ until a later
  // setClip() raises it again, and every older run then stops at its next check.
  run(++generation_, clip);
}

ScopedTask ThumbnailPicture::run(quint64 generation, Clip clip) {
  const ImageLoadOutcome outcome = co_await settle(load_(std::move(clip)));
  if (generation != generation_) co_return;
  if (outcome.failed) {
    show(State::kFailed, {});
    co_return;
  }
  if (!outcome.bytes) {
    show(State::kPlaceholder, {});
    co_return;
  }
  // size_ and devicePixelRatio_ are copied into locals so that the worker lambda captures plain
  // values and never reads the object's members from another thread.
  const qreal side = size_;
  const qreal ratio = devicePixelRatio_;
  QImage picture = co_await runInBackground([bytes = *outcome.bytes, side, ratio] {
    return decodeCoverPicture(bytes, side, kCornerRadius, ratio);
  });
  // Checked again because a newer setClip() may have started while the decode ran; a stale picture
  // must not replace the newer state.
  if (generation != generation_) co_return;
  // A decode that yields a null image counts as a failure, the same as a failed load.
  if (picture.isNull())
    show(State::kFailed, {});
  else
    show(State::kPicture, std::move(picture));
}

// loading_ is cleared only here, and a superseded run returns before reaching show(), so the flag
// stays set until the newest run ends.
void ThumbnailPicture::show(State state, QImage picture) {
  loading_ = false;
  state_ = state;
  picture_ = std::move(picture);
  Q_EMIT changed();
}

void ThumbnailPicture::paint(QPainter* painter, const QPointF& topLeft, const Theme& theme,
                             qreal iconSize) const {
  const QRectF square(topLeft, QSizeF(size_, size_));
  if (state_ == State::kPicture) {
    painter->drawImage(square, picture_);
    return;
  }
  // Any state but kPicture (kPlaceholder or kFailed) falls through to the shared placeholder.
  paintPlaceholder(painter, square, state_, theme.placeholder, theme.placeholderIcon, iconSize);
}

void ThumbnailPicture::paintPlaceholder(QPainter* painter, const QRectF& square, State state,
                                        const QColor& fill, const QColor& iconColour,
                                        qreal iconSize) {
  // save() and restore() confine antialiasing to the rounded fill, so the icon is painted with the
  // painter's own settings.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath corners;
  corners.addRoundedRect(square, kCornerRadius, kCornerRadius);
  painter->fillPath(corners, fill);
  painter->restore();
  const Icon icon = Icon::outline(state == State::kFailed ? QStringLiteral("imageMinus")
                                                          : QStringLiteral("image"));
  // Centres the icon: for a 72-pixel square at (0,0) and iconSize 24, the centre is (36,36) and
  // the icon square starts at (24,24).
  const QRectF iconSquare(square.center() - QPointF(iconSize, iconSize) / 2,
                          QSizeF(iconSize, iconSize));
  paintIcon(painter, iconSquare, icon, iconColour);
}

}  // namespace quillet
