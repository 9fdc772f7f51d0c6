/*
 * Caches one ThumbnailPicture per clip, keyed by the clip's content bytes. paint() finds or
 * creates the entry and marks it painted. frameDone() deletes the unmarked entries and clears the
 * marks, so only rows painted since the last frame keep their picture.
 */
#include "app/ui/clip_list/clip_thumbnails.h"

#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/image/thumbnail_picture.h"
#include "app/ui/support/theme.h"

namespace quillet {

ClipThumbnails::ClipThumbnails(ImageLoad load, QWidget* view)
    : load_(std::move(load)), view_(view) {}

ClipThumbnails::~ClipThumbnails() = default;

void ClipThumbnails::paint(QPainter* painter, const QRectF& square, const Clip& clip,
                           const ClipRowStyle&) {
  // A clip is known by its content.
  const QByteArray key = clip.contentUtf8().value_or(QByteArrayView()).toByteArray();
  auto found = pictures_.find(key);
  if (found == pictures_.end()) {
    // Parented to owner_, so any pictures still in the hash are deleted along with this object.
    auto* picture = new ThumbnailPicture(load_, ClipRowLayout::kThumbnailSize, &owner_);
    if (view_) picture->setDevicePixelRatio(view_->devicePixelRatioF());
    // The connection's context is owner_, so the lambda's use of this ends when this object goes.
    QObject::connect(picture, &ThumbnailPicture::changed, &owner_, [this] { requestRepaint(); });
    found = pictures_.insert(key, {picture, false});
  }
  found->painted = true;
  // Cheap when the image fields are the same; a title or pin change loads
  // nothing.
  found->picture->setClip(clip);
  found->picture->paint(painter, square.topLeft(), Theme::of(view_));
}

void ClipThumbnails::frameDone() {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (!it->painted) {
      delete it->picture;
      it = pictures_.erase(it);
    } else {
      // Cleared so the entry survives the next frame only if that frame paints it again.
      it->painted = false;
      ++it;
    }
  }
}

ThumbnailPicture* ClipThumbnails::pictureOf(const QByteArray& content) const {
  const auto found = pictures_.constFind(content);
  return found == pictures_.constEnd() ? nullptr : found->picture;
}

}  // namespace quillet
