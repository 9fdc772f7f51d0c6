#include "app/image/frame_reader.h"

#include <QBuffer>
#include <QImageReader>

#include "app/image/webp_codec.h"

namespace quillet {

namespace {

// Qt renders these from a description at any size asked for; they are not
// pictures that a clipboard holds as pixels.
bool isVectorFormat(const QByteArray& format) {
  return format == "svg" || format == "svgz";
}

// Qt counts the plays after the first (-1 for ever); WebP counts all plays
// (0 for ever).
int webpLoopCount(int qtLoopCount) {
  if (qtLoopCount < 0) return 0;
  return qtLoopCount + 1;
}

// An animation frame of another size is laid on a transparent canvas of the
// animation's size, at the top left, as the formats themselves do.
QImage onCanvas(const QImage& frame, QSize canvas) {
  return frame.convertToFormat(QImage::Format_ARGB32).copy(QRect(QPoint(0, 0), canvas));
}

// Qt's readers refuse on their own any image above an allocation limit (128
// MiB by default), which would turn away an 8K screenshot. The frame budget
// is the limit that counts here, so Qt's is raised to it, once, for the
// process.
void allowFrameBudgetInQt() {
  static const bool done = [] {
    const int budgetMiB = static_cast<int>(FrameReader::kMaxFramePixels * 4 / (1024 * 1024));
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < budgetMiB) QImageReader::setAllocationLimit(budgetMiB);
    return true;
  }();
  Q_UNUSED(done);
}

}  // namespace

FrameReader::FrameReader(const QByteArray& bytes) : bytes_(bytes) {
  if (webp::hasWebpSignature(bytes_)) {
    isWebp_ = true;
    return;
  }
  allowFrameBudgetInQt();
  buffer_ = std::make_unique<QBuffer>();
  buffer_->setData(bytes_);
  buffer_->open(QIODevice::ReadOnly);
  qtReader_ = std::make_unique<QImageReader>(buffer_.get());
  qtReader_->setDecideFormatFromContent(true);
  if (isVectorFormat(qtReader_->format())) {
    qtReader_.reset();
    return;
  }
  animation_ = qtReader_->supportsAnimation();
  if (animation_) loopCount_ = webpLoopCount(qtReader_->loopCount());
}

FrameReader::~FrameReader() = default;

bool FrameReader::admit(QSize size) {
  const qint64 pixels = qint64(qMax(size.width(), 0)) * qMax(size.height(), 0);
  if (pixels > kMaxFramePixels || pixelsRead_ + pixels > kMaxTotalPixels ||
      framesRead_ >= kMaxFrames)
    return false;
  pixelsRead_ += pixels;
  ++framesRead_;
  return true;
}

FrameReader::Status FrameReader::next(Frame* frame) {
  if (framesRead_ > 0 && !animation_) return Status::End;
  const Status status = isWebp_ ? nextFromWebp(frame) : nextFromQt(frame);
  if (status != Status::Frame) return status;
  if (!canvas_.isValid()) {
    canvas_ = frame->image.size();
  } else if (frame->image.size() != canvas_) {
    frame->image = onCanvas(frame->image, canvas_);
  }
  return status;
}

FrameReader::Status FrameReader::nextFromQt(Frame* frame) {
  if (!qtReader_ || (framesRead_ > 0 && !qtReader_->canRead())) return Status::End;
  // The declared size is known before any pixel is allocated, for every
  // format Qt reads here but a few rare ones; for those, Qt's own allocation
  // limit holds and the decoded size is checked below.
  const QSize declared = qtReader_->size();
  if (declared.isValid() && !admit(declared)) return Status::Refused;
  QImage image = qtReader_->read();
  if (image.isNull()) return Status::End;
  if (!declared.isValid() && !admit(image.size())) return Status::Refused;
  frame->image = std::move(image);
  frame->durationMs = animation_ ? qtReader_->nextImageDelay() : 0;
  return Status::Frame;
}

FrameReader::Status FrameReader::nextFromWebp(Frame* frame) {
  if (framesRead_ == 0) {
    webp::WebpHeader header;
    if (!webp::readHeader(bytes_, &header)) return Status::End;
    if (!admit(header.size)) return Status::Refused;
    if (!header.isAnimated) {
      frame->image = webp::decodeStill(bytes_, header);
      frame->durationMs = 0;
      return frame->image.isNull() ? Status::End : Status::Frame;
    }
    animation_ = true;
    webpAnimation_ = std::make_unique<webp::AnimationDecoder>(bytes_);
    if (!webpAnimation_->isValid()) return Status::End;
    loopCount_ = webpAnimation_->loopCount();
    // The first frame was admitted with the header's canvas.
    return webpAnimation_->next(&frame->image, &frame->durationMs) ? Status::Frame : Status::End;
  }
  if (!webpAnimation_->hasMoreFrames()) return Status::End;
  if (!admit(webpAnimation_->canvasSize())) return Status::Refused;
  return webpAnimation_->next(&frame->image, &frame->durationMs) ? Status::Frame : Status::End;
}

QImage toEncoderFormat(const QImage& image) {
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                       : QImage::Format_RGB32);
}

}  // namespace quillet
