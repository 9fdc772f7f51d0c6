// The WebP side of the image pipeline, over libwebp: lossy encoding of one
// image or of an animation, and decoding of still and animated WebP files.
//
// Images handed to the still encoder are in one of the formats libwebp reads
// directly (isEncoderFormat), so no pixel is copied on the way in:
// QImage::Format_ARGB32 (straight alpha) and QImage::Format_RGB32, whose
// memory order is B, G, R, A on the little-endian machines this runs on, and
// the byte formats QImage::Format_RGBA8888 (straight alpha) and
// QImage::Format_RGB888. Frames of an animation are ARGB32 or RGB32.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct WebPAnimEncoder;
struct WebPAnimDecoder;

namespace quillet::webp {

// Whether encodeLossy takes images of the format as they are.
bool isEncoderFormat(QImage::Format format);

// True when the bytes begin like a WebP file ("RIFF", a length, "WEBP").
bool hasWebpSignature(const QByteArray& bytes);

// libwebp's own speed setting: 0 fastest, 6 slowest; 4 when not told.
constexpr int kDefaultMethod = 4;

// Encodes the image as lossy WebP at the given quality (0 to 100) with the
// given speed setting, letting libwebp use a helper thread. Fails with
// std::bad_alloc when libwebp runs out of memory and with AppError for any
// other encoder failure.
QByteArray encodeLossy(const QImage& image, int quality, int method = kDefaultMethod);

// An animated WebP built frame by frame; each frame is encoded as it arrives,
// so only the encoder's own canvases stay in memory.
class AnimationEncoder {
 public:
  // loopCount: how often the animation plays, 0 for ever.
  AnimationEncoder(QSize canvas, int loopCount, int quality);
  ~AnimationEncoder();
  AnimationEncoder(const AnimationEncoder&) = delete;
  AnimationEncoder& operator=(const AnimationEncoder&) = delete;

  // Adds a frame of the canvas size, shown for durationMs milliseconds (a
  // negative duration counts as 0).
  void addFrame(const QImage& frame, int durationMs);
  // Ends the animation and gives the WebP file. The encoder is spent after it.
  QByteArray finish();

 private:
  struct EncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const;
  };
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder_;
  int quality_;
  qint64 timestampMs_ = 0;
};

// What the header of a WebP file says.
struct WebpHeader {
  QSize size;  // the canvas for an animation
  bool hasAlpha = false;
  bool isAnimated = false;
};

// Reads the header; false when the bytes are not a WebP file it understands.
bool readHeader(const QByteArray& bytes, WebpHeader* header);

// Decodes a still WebP file whose header was read. A null image when the data
// is damaged.
QImage decodeStill(const QByteArray& bytes, const WebpHeader& header);

// The frames of an animated WebP file, each a whole canvas (Format_ARGB32).
// The bytes must outlive the decoder.
class AnimationDecoder {
 public:
  explicit AnimationDecoder(const QByteArray& bytes);
  ~AnimationDecoder();
  AnimationDecoder(const AnimationDecoder&) = delete;
  AnimationDecoder& operator=(const AnimationDecoder&) = delete;

  bool isValid() const { return decoder_ != nullptr; }
  QSize canvasSize() const { return canvas_; }
  int loopCount() const { return loopCount_; }  // 0 for ever

  bool hasMoreFrames() const;
  // The next frame and how long it shows; false when there is none or the
  // data is damaged.
  bool next(QImage* frame, int* durationMs);

 private:
  struct DecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const;
  };
  std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder_;
  QSize canvas_;
  int loopCount_ = 0;
  int timestampMs_ = 0;
};

}  // namespace quillet::webp
