// ClipThumbnailPainter: draws the 72-pixel thumbnail square of an image row.
//
// The list paints rows without widgets, so the thumbnail is a painter the
// list calls for each image row in view. The default one draws the loading
// placeholder of the image thumbnail (ThumbnailPicture) in the row style's
// placeholder colours. A painter whose
// picture arrives later calls the function given to setRepaint() to have the
// rows repainted.
#pragma once

#include <QRectF>

#include <functional>

class QPainter;

namespace quillet {

class Clip;
struct ClipRowStyle;

class ClipThumbnailPainter {
 public:
  virtual ~ClipThumbnailPainter() = default;

  virtual void paint(QPainter* painter, const QRectF& square, const Clip& clip,
                     const ClipRowStyle& style);
  // The view has painted every row in view: what was not painted has left it.
  virtual void frameDone() {}

  void setRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

 protected:
  void requestRepaint() const {
    if (repaint_) repaint_();
  }

 private:
  std::function<void()> repaint_;
};

}  // namespace quillet
