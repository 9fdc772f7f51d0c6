// FrameReader: decodes an image file into its frames, choosing the decoder by
// the content and never by a name. WebP goes to libwebp; every other raster
// format Qt's readers recognise (PNG, BMP, JPEG, GIF, ...) goes to QImageReader.
// Vector formats are not images in this sense and are not recognised.
//
// The reader refuses what would take absurd memory or time before it
// allocates it: a frame of more than kMaxFramePixels (as the file declares
// it), or frames adding up to more than kMaxTotalPixels or kMaxFrames. The
// host delivers PNG and BMP files, which ImageProcessor fits while decoding
// (fitted_file.h) before they get here, so for them the budget never binds;
// it holds for the other formats (JPEG, GIF, WebP, TIFF, ...), whose decoders
// give whole frames only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QBuffer;
class QImageReader;

namespace quillet {

namespace webp {
class AnimationDecoder;
}

class FrameReader {
 public:
  // 8192 x 8192, or 256 MiB of 32-bit pixels.
  static constexpr qint64 kMaxFramePixels = qint64(8192) * 8192;
  // All frames together: four of the largest, or about 290 of 1280 x 720.
  // Each frame is fitted and encoded twice while the event loop waits, so
  // this also bounds how long an animation can hold the app up.
  static constexpr qint64 kMaxTotalPixels = 4 * kMaxFramePixels;
  static constexpr int kMaxFrames = 10000;

  enum class Status {
    Frame,    // a frame was read
    End,      // there are no more frames (or the rest is damaged)
    Refused,  // the next frame would break the budgets above
  };

  struct Frame {
    QImage image;
    int durationMs = 0;  // how long an animation shows it
  };

  // Keeps a (shared, not copied) reference to the bytes.
  explicit FrameReader(const QByteArray& bytes);
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // True when the source may hold more than one frame.
  bool isAnimation() const { return animation_; }
  // How often an animation plays, in WebP's terms: 0 for ever.
  int loopCount() const { return loopCount_; }

  // Reads the next frame in the decoder's own pixel format. Every frame after
  // the first is brought to the size of the first (an animation's canvas).
  Status next(Frame* frame);

 private:
  bool admit(QSize size);
  Status nextFromQt(Frame* frame);
  Status nextFromWebp(Frame* frame);

  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QImageReader> qtReader_;
  std::unique_ptr<webp::AnimationDecoder> webpAnimation_;
  bool isWebp_ = false;
  bool animation_ = false;
  int loopCount_ = 0;
  int framesRead_ = 0;
  qint64 pixelsRead_ = 0;
  QSize canvas_;
};

// The image in the 32-bit format the WebP encoder reads: Format_ARGB32 when it
// has an alpha channel, else Format_RGB32. No copy when it already is.
QImage toEncoderFormat(const QImage& image);

}  // namespace quillet
