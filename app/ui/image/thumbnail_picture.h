// ThumbnailPicture: what the thumbnail of one image clip shows, without a
// widget, for a list delegate that paints its rows itself.
//
// It owns the pending load of the clip's thumbnail and the decoded picture,
// already scaled to cover the size x size square and rounded (radius 6). It
// emits changed() whenever what it paints has changed; the owner repaints
// (the row of that clip). It shows, by the state of its load:
//   kPlaceholder  nothing has arrived yet, or the load ended with nothing: a
//                 light grey rounded square with the outline "image" icon;
//   kPicture      the picture;
//   kFailed       the load failed or its bytes do not decode: the square with
//                 the outline "imageMinus" icon.
//
//   // one per clip a painter shows (the clip list's: ClipThumbnails):
//   auto* picture = new ThumbnailPicture(thumbnailLoad(makeService), 72, this);
//   connect(picture, &ThumbnailPicture::changed, view->viewport(), qOverload<>(&QWidget::update));
//   // when painting the row:
//   picture->setClip(clip);      // cheap when the image fields are the same
//   picture->paint(painter, thumbnailRect.topLeft(), Theme::of(view));
//
// Loads: the first setClip() starts one; a later setClip() starts another
// only when imageId, imageThumbnailStorageKey or imageThumbnailByteSize
// differ from the last clip's (a missing value equals only a missing value);
// any other change of the clip loads nothing. While a load runs, what the
// previous one gave stays (its picture or its placeholder), and so does a
// picture while its successor is decoded. Only the newest load counts; the
// result of an older one, or of any load once the object is gone, is
// dropped. A failure is not logged and not retried (make a new object, or
// show a clip with other image fields, to try again). Decoding runs on a
// worker thread, so a large thumbnail never holds up the list.
//
// Event-loop thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

#include "app/image/image_load.h"
#include "app/model/clip.h"
#include "app/ui/support/scoped_task.h"

class QPainter;

namespace quillet {

struct Theme;

class ThumbnailPicture : public QObject {
  Q_OBJECT

 public:
  enum class State { kPlaceholder, kPicture, kFailed };

  static constexpr qreal kCornerRadius = 6;

  // `size` is the square's side in logical pixels (the clip list gives 72).
  ThumbnailPicture(ImageLoad load, qreal size, QObject* parent = nullptr);

  // Shows this clip from now on, loading per the rule above.
  void setClip(const Clip& clip);
  const std::optional<Clip>& clip() const { return clip_; }

  // The pixel density the next picture is decoded at (1 at first); a
  // delegate passes its view's devicePixelRatioF().
  void setDevicePixelRatio(qreal ratio) { devicePixelRatio_ = ratio; }

  qreal size() const { return size_; }
  State state() const { return state_; }
  // True from the start of a load until its result (and the decode of its
  // bytes) is in.
  bool isLoading() const { return loading_; }
  // The covered, rounded picture while the state is kPicture, else null.
  const QImage& picture() const { return picture_; }

  // Paints the size x size square with its top-left corner at `topLeft`: the
  // picture, or the placeholder in the theme's placeholder colours with its
  // icon centred at `iconSize` logical pixels (the screen's icon size).
  void paint(QPainter* painter, const QPointF& topLeft, const Theme& theme,
             qreal iconSize = 24) const;
  // The placeholder of a state other than kPicture, in `square`: rounded
  // corners filled with `fill`, and the outline image icon (image-minus for
  // kFailed) in `iconColour`, centred, `iconSize` pixels. Every thumbnail
  // placeholder of the app is drawn by this.
  static void paintPlaceholder(QPainter* painter, const QRectF& square, State state,
                               const QColor& fill, const QColor& iconColour, qreal iconSize = 24);

 Q_SIGNALS:
  void changed();

 private:
  // The fields that decide whether a clip needs a load of its own.
  struct ImageFields {
    std::optional<QString> imageId;
    std::optional<QString> thumbnailKey;
    std::optional<qint64> thumbnailByteSize;
    bool operator==(const ImageFields&) const = default;
  };
  static ImageFields imageFieldsOf(const Clip& clip);

  ScopedTask run(quint64 generation, Clip clip);
  void show(State state, QImage picture);

  ImageLoad load_;
  qreal size_;
  qreal devicePixelRatio_ = 1;
  std::optional<Clip> clip_;
  std::optional<ImageFields> loadedFields_;
  quint64 generation_ = 0;
  bool loading_ = false;
  State state_ = State::kPlaceholder;
  QImage picture_;
};

}  // namespace quillet
