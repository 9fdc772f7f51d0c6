#include "app/image/image_processor.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <new>
#include <optional>
#include <vector>

#include "app/image/background_job.h"
#include "app/image/fitted_file.h"
#include "app/image/frame_reader.h"
#include "app/image/nearest_fit.h"
#include "app/image/plain_png.h"
#include "app/image/webp_codec.h"
#include "core/errors.h"

namespace quillet {

namespace {

const char kUnsupported[] = "The clipboard image format is unsupported";

[[noreturn]] void fail(const char* message) {
  throw FormatError(QString::fromLatin1(message));
}

void failWhenLonger(const QByteArray& webp, qint64 max, const char* message) {
  if (webp.size() > max) fail(message);
}

// What prepareWithLimits holds the image to.
struct Limits {
  int maxSide;
  qint64 maxImageBytes;
  qint64 maxThumbnailBytes;
};

struct Encoded {
  QByteArray imageWebp;
  QByteArray thumbnailWebp;
  QSize size;
};

// The full-size image is encoded on this thread while the thumbnail is
// fitted and encoded on another.
Encoded encodeStill(QImage decoded, const Limits& limits) {
  if (!webp::isEncoderFormat(decoded.format())) decoded = toEncoderFormat(decoded);
  const QImage full = ImageProcessor::fitWithin(decoded, limits.maxSide);
  decoded = QImage();  // when it was resized, the source is no longer needed
  BackgroundJob<QByteArray> thumbnail([full] {
    return webp::encodeLossy(ImageProcessor::fitWithin(full, ImageProcessor::kMaxThumbnailSide),
                             ImageProcessor::kThumbnailQuality, ImageProcessor::kThumbnailMethod);
  });
  Encoded out;
  out.size = full.size();
  out.imageWebp =
      webp::encodeLossy(full, ImageProcessor::kImageQuality, ImageProcessor::kImageMethod);
  failWhenLonger(out.imageWebp, limits.maxImageBytes, "Compressed image exceeds the 20 MB limit");
  out.thumbnailWebp = thumbnail.take();
  failWhenLonger(out.thumbnailWebp, limits.maxThumbnailBytes,
                 "Compressed thumbnail exceeds the 2 MB limit");
  return out;
}

// Frames are fitted and handed to both encoders one at a time, so that at
// most one decoded frame is alive however long the animation is.
Encoded encodeAnimation(FrameReader& reader, FrameReader::Frame first, FrameReader::Frame second,
                        const Limits& limits) {
  std::optional<webp::AnimationEncoder> image, thumbnail;
  Encoded out;
  auto add = [&](FrameReader::Frame frame) {
    const QImage full = ImageProcessor::fitWithin(toEncoderFormat(frame.image), limits.maxSide);
    frame.image = QImage();
    const QImage small = ImageProcessor::fitWithin(full, ImageProcessor::kMaxThumbnailSide);
    if (!image) {
      out.size = full.size();
      image.emplace(full.size(), reader.loopCount(), ImageProcessor::kImageQuality);
      thumbnail.emplace(small.size(), reader.loopCount(), ImageProcessor::kThumbnailQuality);
    }
    image->addFrame(full, frame.durationMs);
    thumbnail->addFrame(small, frame.durationMs);
  };
  add(std::move(first));
  add(std::move(second));
  FrameReader::Frame frame;
  for (;;) {
    const FrameReader::Status status = reader.next(&frame);
    if (status == FrameReader::Status::End) break;
    if (status == FrameReader::Status::Refused) fail(kUnsupported);
    add(std::move(frame));
  }
  out.imageWebp = image->finish();
  failWhenLonger(out.imageWebp, limits.maxImageBytes, "Compressed image exceeds the 20 MB limit");
  out.thumbnailWebp = thumbnail->finish();
  failWhenLonger(out.thumbnailWebp, limits.maxThumbnailBytes,
                 "Compressed thumbnail exceeds the 2 MB limit");
  return out;
}

// Decodes the bytes (the common PNG files through the quick decoder; PNG and
// BMP files too large for the full-size image are fitted while they are
// read) and encodes both WebP files.
Encoded decodeAndEncode(const QByteArray& bytes, const Limits& limits) {
  if (std::optional<QImage> plain = decodePlainPng(bytes, limits.maxSide))
    return encodeStill(std::move(*plain), limits);
  QImage still;
  {
    const FittedFile fitted = fitWhileDecoding(bytes, limits.maxSide);
    if (fitted.outcome == FittedFile::Outcome::Undecodable) fail(kUnsupported);
    FrameReader reader(fitted.outcome == FittedFile::Outcome::Rewritten ? fitted.bytes : bytes);
    FrameReader::Frame first;
    if (reader.next(&first) != FrameReader::Status::Frame) fail(kUnsupported);
    if (reader.isAnimation()) {
      FrameReader::Frame second;
      const FrameReader::Status status = reader.next(&second);
      if (status == FrameReader::Status::Refused) fail(kUnsupported);
      if (status == FrameReader::Status::Frame)
        return encodeAnimation(reader, std::move(first), std::move(second), limits);
    }
    still = std::move(first.image);
  }  // the fitted file goes before the encoders start
  return encodeStill(std::move(still), limits);
}

QString hexDigestOf(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

}  // namespace

PreparedClipboardImage ImageProcessor::prepare(const QByteArray& bytes) const {
  return prepareWithLimits(bytes, kMaxImageWebpBytes, kMaxThumbnailWebpBytes);
}

PreparedClipboardImage ImageProcessor::prepareWithLimits(const QByteArray& bytes,
                                                         qint64 maxImageWebpBytes,
                                                         qint64 maxThumbnailWebpBytes,
                                                         int maxSide) {
  if (bytes.isEmpty() || bytes.size() > kMaxInputBytes) fail("Clipboard image size is unsupported");
  // The digests need only the delivered bytes, so they are taken beside the
  // decoding and encoding.
  BackgroundJob<QString> md5([bytes] { return hexDigestOf(bytes, QCryptographicHash::Md5); });
  BackgroundJob<QString> sha256([bytes] { return hexDigestOf(bytes, QCryptographicHash::Sha256); });
  const Encoded encoded =
      decodeAndEncode(bytes, {maxSide, maxImageWebpBytes, maxThumbnailWebpBytes});
  return PreparedClipboardImage(md5.take(), sha256.take(), encoded.imageWebp, encoded.thumbnailWebp,
                                encoded.size.width(), encoded.size.height());
}

QByteArray ImageProcessor::webpToPng(const QByteArray& bytes) const {
  FrameReader reader(bytes);
  FrameReader::Frame frame;
  if (reader.next(&frame) != FrameReader::Status::Frame) fail("Stored image cannot be decoded");
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG writer refuses a side over a million pixels; a file that decodes
  // to such a strip is not a picture this system can give back either.
  if (!frame.image.save(&buffer, "PNG")) fail("Stored image cannot be decoded");
  return png;
}

QImage ImageProcessor::fitWithin(const QImage& image, int maxSide) {
  const QSize size = image.isNull() ? QSize(0, 0) : image.size();
  const QSize fitted = fittedSize(size, maxSide);
  if (fitted == size) return image;
  // The pipeline hands in 32-bit images and 24-bit RGB ones, whose pixels are
  // sampled as they are; anything else is widened first.
  const bool sampled = image.depth() == 32 || image.format() == QImage::Format_RGB888;
  const QImage source = sampled ? image : toEncoderFormat(image);
  QImage resized(fitted, source.format());
  if (resized.isNull()) throw std::bad_alloc();
  const std::vector<int> columns = sampledIndices(size.width(), fitted.width());
  for (int y = 0; y < fitted.height(); ++y) {
    const uchar* from = source.constScanLine(sampledIndex(y, size.height(), fitted.height()));
    samplePackedRow(from, columns, source.depth(), resized.scanLine(y));
  }
  return resized;
}

}  // namespace quillet
