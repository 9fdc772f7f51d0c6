#include "app/image/image_processor.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "app/image/frame_reader.h"
#include "app/image/webp_codec.h"
#include "core/errors.h"

namespace quillet {

namespace {

[[noreturn]] void fail(const char* message) {
  throw FormatError(QString::fromLatin1(message));
}

void failWhenLonger(const QByteArray& webp, qint64 max, const char* message) {
  if (webp.size() > max) fail(message);
}

QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Halves are rounded away from zero (std::llround), then the side is kept
// within 1..maxSide, so a very thin image keeps one row or column.
int scaledSide(int side, double scale, int maxSide) {
  return static_cast<int>(std::clamp<long long>(std::llround(side * scale), 1, maxSide));
}

// Destination column x takes source column floor(x * w / newWidth), and rows
// likewise; 64-bit products, since x * w can pass 2^31 for a wide source.
// Both images hold 32-bit pixels.
void resizeNearest(const QImage& source, QImage* target) {
  const int sourceWidth = source.width(), sourceHeight = source.height();
  const int width = target->width(), height = target->height();
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] = static_cast<int>(qint64(x) * sourceWidth / width);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const quint32*>(
        source.constScanLine(static_cast<int>(qint64(y) * sourceHeight / height)));
    auto* to = reinterpret_cast<quint32*>(target->scanLine(y));
    for (int x = 0; x < width; ++x) to[x] = from[columns[static_cast<std::size_t>(x)]];
  }
}

struct Encoded {
  QByteArray imageWebp;
  QByteArray thumbnailWebp;
  QSize size;
};

Encoded encodeStill(QImage decoded, qint64 maxImageBytes, qint64 maxThumbnailBytes) {
  const QImage full = ImageProcessor::fitWithin(toEncoderFormat(decoded), ImageProcessor::kMaxSide);
  decoded = QImage();  // when it was resized, the source is no longer needed
  Encoded out;
  out.size = full.size();
  out.imageWebp = webp::encodeLossy(full, ImageProcessor::kImageQuality);
  failWhenLonger(out.imageWebp, maxImageBytes, "Compressed image exceeds the 20 MB limit");
  const QImage thumbnail = ImageProcessor::fitWithin(full, ImageProcessor::kMaxThumbnailSide);
  out.thumbnailWebp = webp::encodeLossy(thumbnail, ImageProcessor::kThumbnailQuality);
  failWhenLonger(out.thumbnailWebp, maxThumbnailBytes,
                 "Compressed thumbnail exceeds the 2 MB limit");
  return out;
}

// Frames are fitted and handed to both encoders one at a time, so that at
// most one decoded frame is alive however long the animation is.
Encoded encodeAnimation(FrameReader& reader, FrameReader::Frame first, FrameReader::Frame second,
                        qint64 maxImageBytes, qint64 maxThumbnailBytes) {
  std::optional<webp::AnimationEncoder> image, thumbnail;
  Encoded out;
  auto add = [&](FrameReader::Frame frame) {
    const QImage full =
        ImageProcessor::fitWithin(toEncoderFormat(frame.image), ImageProcessor::kMaxSide);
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
    if (status == FrameReader::Status::Refused) fail("The clipboard image format is unsupported");
    add(std::move(frame));
  }
  out.imageWebp = image->finish();
  failWhenLonger(out.imageWebp, maxImageBytes, "Compressed image exceeds the 20 MB limit");
  out.thumbnailWebp = thumbnail->finish();
  failWhenLonger(out.thumbnailWebp, maxThumbnailBytes,
                 "Compressed thumbnail exceeds the 2 MB limit");
  return out;
}

}  // namespace

PreparedClipboardImage ImageProcessor::prepare(const QByteArray& bytes) const {
  return prepareWithLimits(bytes, kMaxImageWebpBytes, kMaxThumbnailWebpBytes);
}

PreparedClipboardImage ImageProcessor::prepareWithLimits(const QByteArray& bytes,
                                                         qint64 maxImageWebpBytes,
                                                         qint64 maxThumbnailWebpBytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxInputBytes) fail("Clipboard image size is unsupported");

  FrameReader reader(bytes);
  FrameReader::Frame first;
  if (reader.next(&first) != FrameReader::Status::Frame)
    fail("The clipboard image format is unsupported");
  FrameReader::Frame second;
  FrameReader::Status secondStatus = FrameReader::Status::End;
  if (reader.isAnimation()) secondStatus = reader.next(&second);
  if (secondStatus == FrameReader::Status::Refused)
    fail("The clipboard image format is unsupported");

  const Encoded encoded =
      secondStatus == FrameReader::Status::Frame
          ? encodeAnimation(reader, std::move(first), std::move(second), maxImageWebpBytes,
                            maxThumbnailWebpBytes)
          : encodeStill(std::move(first.image), maxImageWebpBytes, maxThumbnailWebpBytes);

  return PreparedClipboardImage(hexDigest(bytes, QCryptographicHash::Md5),
                                hexDigest(bytes, QCryptographicHash::Sha256), encoded.imageWebp,
                                encoded.thumbnailWebp, encoded.size.width(), encoded.size.height());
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
  const int width = image.isNull() ? 0 : image.width();
  const int height = image.isNull() ? 0 : image.height();
  const int longer = qMax(width, height);
  if (longer <= maxSide) return image;
  const double scale = double(maxSide) / longer;
  // The pipeline hands in 32-bit images; anything else is widened first.
  const QImage source = image.depth() == 32 ? image : toEncoderFormat(image);
  QImage resized(scaledSide(width, scale, maxSide), scaledSide(height, scale, maxSide),
                 source.format());
  if (resized.isNull()) throw std::bad_alloc();
  resizeNearest(source, &resized);
  return resized;
}

}  // namespace quillet
