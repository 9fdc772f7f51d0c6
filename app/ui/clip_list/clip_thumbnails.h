// ClipThumbnails: the thumbnails of the image rows in view, each a
// ThumbnailPicture (app/ui/image/thumbnail_picture.h) of its clip.
//
// A row's picture is made when the row is painted for the first time and
// kept while the row stays in view; when the row has left the view, the
// picture goes, so a row scrolled back in loads its thumbnail again (from the
// local cache, usually). A picture that arrives repaints the rows.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/image/image_load.h"
#include "app/ui/clip_list/clip_thumbnail_painter.h"

namespace quillet {

class ThumbnailPicture;

class ClipThumbnails : public ClipThumbnailPainter {
 public:
  // `view` gives the theme and the pixel density.
  ClipThumbnails(ImageLoad load, QWidget* view);
  ~ClipThumbnails() override;

  void paint(QPainter* painter, const QRectF& square, const Clip& clip,
             const ClipRowStyle& style) override;
  void frameDone() override;

  // The picture of the clip whose content is `content`, while its row is in
  // view.
  ThumbnailPicture* pictureOf(const QByteArray& content) const;

 private:
  struct Entry {
    ThumbnailPicture* picture;
    bool painted;
  };
  ImageLoad load_;
  QPointer<QWidget> view_;
  QObject owner_;  // parent of the pictures
  QHash<QByteArray, Entry> pictures_;
};

}  // namespace quillet
