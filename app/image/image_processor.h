// ImageProcessor: turns the bytes of a clipboard image into what Quillet
// stores and mirrors (a full-size WebP, a WebP thumbnail, the image id and the
// SHA-256 of the bytes), and a stored image back into a PNG for the clipboard.
//
// Both operations run to their end in the caller's turn of the event loop;
// the processor holds no state, so any instance will do.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quillet {

// The outcome of ImageProcessor::prepare. Immutable.
class PreparedClipboardImage {
 public:
  PreparedClipboardImage(QString imageId, QString legacyHash, QByteArray imageWebp,
                         QByteArray thumbnailWebp, qint64 width, qint64 height)
      : imageId_(std::move(imageId)),
        legacyHash_(std::move(legacyHash)),
        imageWebp_(std::move(imageWebp)),
        thumbnailWebp_(std::move(thumbnailWebp)),
        width_(width),
        height_(height) {}

  // Lowercase hexadecimal MD5 of the clipboard bytes as delivered (32 digits).
  const QString& imageId() const { return imageId_; }
  // Lowercase hexadecimal SHA-256 of the same bytes (64 digits), by which
  // clips of the older naming are found.
  const QString& legacyHash() const { return legacyHash_; }
  // Lossy WebP (quality 85) of the image fitted into 4096 pixels.
  const QByteArray& imageWebp() const { return imageWebp_; }
  // Lossy WebP (quality 78) of the full-size image fitted into 320 pixels.
  const QByteArray& thumbnailWebp() const { return thumbnailWebp_; }
  // Size of the full-size image.
  qint64 width() const { return width_; }
  qint64 height() const { return height_; }

 private:
  QString imageId_;
  QString legacyHash_;
  QByteArray imageWebp_;
  QByteArray thumbnailWebp_;
  qint64 width_;
  qint64 height_;
};

class ImageProcessor {
 public:
  static constexpr qint64 kMaxInputBytes = 52'428'800;
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxThumbnailSide = 320;
  static constexpr qint64 kMaxImageWebpBytes = 20'971'520;
  static constexpr qint64 kMaxThumbnailWebpBytes = 2'097'152;
  static constexpr int kImageQuality = 85;
  static constexpr int kThumbnailQuality = 78;
  // libwebp's speed settings. For the full-size image, 2 is about three times
  // as fast as libwebp's default (4), and its files of screenshots and
  // photographs are no larger; the thumbnail is small enough for the default.
  static constexpr int kImageMethod = 2;
  static constexpr int kThumbnailMethod = 4;

  // Decodes the clipboard bytes (any raster format, recognised by content; a
  // multi-frame source keeps every frame and becomes an animated WebP), fits
  // them into 4096 pixels, encodes the full-size image and its thumbnail and
  // digests the bytes. PNG and BMP files larger than 4096 pixels are fitted
  // while they are decoded, so their size is not limited; other formats are
  // held to FrameReader's budgets. Blocks the calling thread until done, but
  // spreads the work over the global thread pool: the digests run beside the
  // decoding, the thumbnail beside the full-size image. Fails with FormatError:
  //   "Clipboard image size is unsupported"          input empty or over 50 MiB
  //   "The clipboard image format is unsupported"    nothing decodes (or a
  //                                                  format other than PNG and
  //                                                  BMP declares an absurd size)
  //   "Compressed image exceeds the 20 MB limit"     full-size WebP too long
  //   "Compressed thumbnail exceeds the 2 MB limit"  thumbnail WebP too long
  PreparedClipboardImage prepare(const QByteArray& bytes) const;

  // The same with other limits for the two WebP files and the full-size
  // image's longer side; tests use it to reach the limits with small images.
  static PreparedClipboardImage prepareWithLimits(const QByteArray& bytes, qint64 maxImageWebpBytes,
                                                  qint64 maxThumbnailWebpBytes,
                                                  int maxSide = kMaxSide);

  // Decodes a stored image (normally the full-size WebP; any recognised
  // format) and gives a PNG file of it; for an animation, of its first frame.
  // Fails with FormatError "Stored image cannot be decoded".
  QByteArray webpToPng(const QByteArray& bytes) const;

  // The image itself (shared, not copied) when its longer side is at most
  // maxSide; else a copy resized with nearest-neighbour sampling so that the
  // longer side is exactly maxSide and neither side is below 1.
  static QImage fitWithin(const QImage& image, int maxSide);
};

}  // namespace quillet
