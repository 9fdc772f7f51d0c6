// ImageThumbnail: the thumbnail of an image clip as a widget of size x size
// logical pixels. It paints a ThumbnailPicture (thumbnail_picture.h says what
// it shows and when it loads) and starts the first load when it is first
// shown; a clip given before that only waits.
//
//   auto* thumbnail = new ImageThumbnail(thumbnailLoad(makeService), clip, 72, parent);
//   thumbnail->setClip(updatedClip);   // loads again only for new image fields
//
// The icon of the placeholders takes the icon size of the icon theme around
// the widget (24 unless the screen sets another).
#pragma once

#include <QWidget>

#include "app/image/image_load.h"
#include "app/model/clip.h"
#include "app/ui/image/thumbnail_picture.h"

namespace quillet {

class ImageThumbnail : public QWidget {
  Q_OBJECT

 public:
  ImageThumbnail(ImageLoad load, Clip clip, qreal size, QWidget* parent = nullptr);

  void setClip(Clip clip);
  const Clip& clip() const { return clip_; }

  ThumbnailPicture* picture() const { return picture_; }
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ThumbnailPicture* picture_;
  Clip clip_;
  bool shown_ = false;
};

}  // namespace quillet
