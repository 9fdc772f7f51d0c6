#include "app/image/webp_codec.h"

#include <QtEndian>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/image/background_job.h"
#include "app/image/bulk_memory.h"
#include "core/errors.h"

namespace quillet::webp {

// Qt's 32-bit formats keep a pixel as one native 0xAARRGGBB word; libwebp's
// BGRA byte order is that word only on a little-endian machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the WebP glue assumes little-endian pixels");

namespace {

[[noreturn]] void throwEncoderError(int code) {
  if (code == VP8_ENC_ERROR_OUT_OF_MEMORY || code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
    throw std::bad_alloc();
  throw AppError(QStringLiteral("WebP encoding failed (libwebp error %1)").arg(code));
}

WebPConfig lossyConfig(int quality, int method = kDefaultMethod) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw AppError(QStringLiteral("libwebp version mismatch"));
  config.quality = static_cast<float>(quality);
  config.method = method;
  // The analysis pass then runs on two threads; the bytes stay the same.
  config.thread_level = 1;
  return config;
}

bool isAnimationFormat(const QImage& image) {
  return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

// Converts rows of the image into the encoder's YUV planes, which the
// picture owns; the image itself is only read.
bool importRows(WebPPicture* picture, const QImage& image, int top, int rows) {
  picture->width = image.width();
  picture->height = rows;
  const uchar* pixels = image.constScanLine(top);
  const int stride = static_cast<int>(image.bytesPerLine());
  switch (image.format()) {
    case QImage::Format_ARGB32:
      return WebPPictureImportBGRA(picture, pixels, stride);
    case QImage::Format_RGB32:
      return WebPPictureImportBGRX(picture, pixels, stride);
    case QImage::Format_RGBA8888:
      return WebPPictureImportRGBA(picture, pixels, stride);
    case QImage::Format_RGB888:
      return WebPPictureImportRGB(picture, pixels, stride);
    default:
      Q_UNREACHABLE();
  }
}

void copyPlane(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int width,
               int rows) {
  for (int y = 0; y < rows; ++y) std::memcpy(to + y * toStride, from + y * fromStride, width);
}

// The image in YUV 4:2:0 (and alpha) as libwebp's importers make it, in
// planes of BulkMemory: the rows are imported a band at a time into a small
// picture and copied over. The importers treat every two rows on their own
// (chroma is averaged over 2 x 2 pixels, alpha is kept per row), so bands of
// an even height give the very planes of one import of the whole image,
// without a fresh page for every 4 KiB of them.
class BulkPicture {
 public:
  explicit BulkPicture(const QImage& image) {
    const int width = image.width(), height = image.height();
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const std::size_t lumaBytes = std::size_t(width) * height;
    const std::size_t chromaBytes = std::size_t(chromaWidth) * chromaHeight;
    memory_ = std::make_unique<BulkMemory>(2 * lumaBytes + 2 * chromaBytes);
    if (!WebPPictureInit(&picture_)) throw AppError(QStringLiteral("libwebp version mismatch"));
    picture_.width = width;
    picture_.height = height;
    picture_.y = memory_->data();
    picture_.u = picture_.y + lumaBytes;
    picture_.v = picture_.u + chromaBytes;
    picture_.a = picture_.v + chromaBytes;
    picture_.y_stride = width;
    picture_.uv_stride = chromaWidth;
    picture_.a_stride = width;

    // Bands are independent: a large image is imported on three threads.
    const int bands = (height + kBandRows - 1) / kBandRows;
    const int third = (bands + 2) / 3;
    std::vector<char> bandAlpha(std::size_t(bands), 0);
    if (bands < kBandsForThreads) {
      importBands(image, 0, bands, bandAlpha);
    } else {
      BackgroundJob<bool> middle([&] { return importBands(image, third, 2 * third, bandAlpha); });
      BackgroundJob<bool> bottom([&] { return importBands(image, 2 * third, bands, bandAlpha); });
      importBands(image, 0, third, bandAlpha);
      middle.take();
      bottom.take();
    }
    if (std::find(bandAlpha.begin(), bandAlpha.end(), 1) == bandAlpha.end()) {
      picture_.a = nullptr;
      return;
    }
    // Opaque bands have no alpha of their own.
    picture_.colorspace = WEBP_YUV420A;
    for (int band = 0; band < bands; ++band) {
      if (bandAlpha[std::size_t(band)]) continue;
      const int top = band * kBandRows;
      std::memset(picture_.a + std::size_t(top) * width, 0xff,
                  std::size_t(width) * std::min(kBandRows, height - top));
    }
  }
  ~BulkPicture() { WebPPictureFree(&picture_); }  // frees nothing of the planes
  BulkPicture(const BulkPicture&) = delete;
  BulkPicture& operator=(const BulkPicture&) = delete;

  WebPPicture* picture() { return &picture_; }

 private:
  static constexpr int kBandRows = 64;  // even
  static constexpr int kBandsForThreads = 8;

  // Imports bands [first, end) into the planes and notes which had alpha.
  bool importBands(const QImage& image, int first, int end, std::vector<char>& bandAlpha) {
    const int width = image.width(), chromaWidth = (width + 1) / 2;
    WebPPicture band;
    if (!WebPPictureInit(&band)) throw AppError(QStringLiteral("libwebp version mismatch"));
    for (int top = first * kBandRows; top < std::min(end * kBandRows, image.height());
         top += kBandRows) {
      const int rows = std::min(kBandRows, image.height() - top);
      if (!importRows(&band, image, top, rows)) {
        WebPPictureFree(&band);
        throw std::bad_alloc();
      }
      copyPlane(band.y, band.y_stride, picture_.y + std::size_t(top) * width, width, width, rows);
      const int chromaTop = top / 2, chromaRows = (rows + 1) / 2;
      copyPlane(band.u, band.uv_stride, picture_.u + std::size_t(chromaTop) * chromaWidth,
                chromaWidth, chromaWidth, chromaRows);
      copyPlane(band.v, band.uv_stride, picture_.v + std::size_t(chromaTop) * chromaWidth,
                chromaWidth, chromaWidth, chromaRows);
      if (band.a) {
        bandAlpha[std::size_t(top / kBandRows)] = 1;
        copyPlane(band.a, band.a_stride, picture_.a + std::size_t(top) * width, width, width, rows);
      }
    }
    WebPPictureFree(&band);
    return true;
  }

  std::unique_ptr<BulkMemory> memory_;
  WebPPicture picture_;
};

// libwebp counts time in an int; a file can declare longer (and its later
// frames then all start at the last moment libwebp can express).
int clampedTimestamp(qint64 ms) {
  return static_cast<int>(qMin<qint64>(ms, INT_MAX));
}

int writeToByteArray(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* out = static_cast<QByteArray*>(picture->custom_ptr);
  out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  return 1;
}

}  // namespace

bool isEncoderFormat(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
         format == QImage::Format_RGBA8888 || format == QImage::Format_RGB888;
}

bool hasWebpSignature(const QByteArray& bytes) {
  return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QByteArray encodeLossy(const QImage& image, int quality, int method) {
  Q_ASSERT(isEncoderFormat(image.format()));
  const WebPConfig config = lossyConfig(quality, method);
  BulkPicture bulk(image);
  WebPPicture& picture = *bulk.picture();
  QByteArray out;
  picture.writer = writeToByteArray;
  picture.custom_ptr = &out;
  if (!WebPEncode(&config, &picture)) throwEncoderError(picture.error_code);
  return out;
}

void AnimationEncoder::EncoderDeleter::operator()(WebPAnimEncoder* encoder) const {
  WebPAnimEncoderDelete(encoder);
}

AnimationEncoder::AnimationEncoder(QSize canvas, int loopCount, int quality) : quality_(quality) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options))
    throw AppError(QStringLiteral("libwebp version mismatch"));
  options.anim_params.loop_count = loopCount;
  encoder_.reset(WebPAnimEncoderNew(canvas.width(), canvas.height(), &options));
  if (!encoder_) throw std::bad_alloc();
}

AnimationEncoder::~AnimationEncoder() = default;

void AnimationEncoder::addFrame(const QImage& frame, int durationMs) {
  Q_ASSERT(isAnimationFormat(frame));
  const WebPConfig config = lossyConfig(quality_);
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw AppError(QStringLiteral("libwebp version mismatch"));
  // The animation encoder takes ARGB words and copies them into its own
  // canvas, so the frame's pixels are lent, not copied.
  picture.use_argb = 1;
  picture.width = frame.width();
  picture.height = frame.height();
  picture.argb = reinterpret_cast<uint32_t*>(const_cast<uchar*>(frame.constBits()));
  picture.argb_stride = static_cast<int>(frame.bytesPerLine() / 4);
  const bool ok =
      WebPAnimEncoderAdd(encoder_.get(), &picture, clampedTimestamp(timestampMs_), &config);
  const int error = picture.error_code;
  WebPPictureFree(&picture);  // frees nothing of the lent pixels
  if (!ok) throwEncoderError(error);
  timestampMs_ += qMax(durationMs, 0);
}

QByteArray AnimationEncoder::finish() {
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, clampedTimestamp(timestampMs_), nullptr) ||
      !WebPAnimEncoderAssemble(encoder_.get(), &data)) {
    const QString message = QString::fromUtf8(WebPAnimEncoderGetError(encoder_.get()));
    encoder_.reset();
    throw AppError(QStringLiteral("WebP animation encoding failed: ") + message);
  }
  encoder_.reset();
  QByteArray out(reinterpret_cast<const char*>(data.bytes), static_cast<qsizetype>(data.size));
  WebPDataClear(&data);
  return out;
}

bool readHeader(const QByteArray& bytes, WebpHeader* header) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), &features) != VP8_STATUS_OK)
    return false;
  header->size = QSize(features.width, features.height);
  header->hasAlpha = features.has_alpha;
  header->isAnimated = features.has_animation;
  return true;
}

QImage decodeStill(const QByteArray& bytes, const WebpHeader& header) {
  // Without alpha the decoder still writes 0xff into the fourth byte, which is
  // exactly what Format_RGB32 asks for.
  QImage image(header.size, header.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  if (!WebPDecodeBGRAInto(reinterpret_cast<const uint8_t*>(bytes.constData()),
                          static_cast<size_t>(bytes.size()), image.bits(),
                          static_cast<size_t>(image.sizeInBytes()),
                          static_cast<int>(image.bytesPerLine())))
    return {};
  return image;
}

void AnimationDecoder::DecoderDeleter::operator()(WebPAnimDecoder* decoder) const {
  WebPAnimDecoderDelete(decoder);
}

AnimationDecoder::AnimationDecoder(const QByteArray& bytes) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return;
  options.color_mode = MODE_BGRA;
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                static_cast<size_t>(bytes.size())};
  decoder_.reset(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info;
  if (!decoder_ || !WebPAnimDecoderGetInfo(decoder_.get(), &info)) {
    decoder_.reset();
    return;
  }
  canvas_ = QSize(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
  loopCount_ = static_cast<int>(info.loop_count);
}

AnimationDecoder::~AnimationDecoder() = default;

bool AnimationDecoder::hasMoreFrames() const {
  return decoder_ && WebPAnimDecoderHasMoreFrames(decoder_.get());
}

bool AnimationDecoder::next(QImage* frame, int* durationMs) {
  if (!hasMoreFrames()) return false;
  uint8_t* canvas = nullptr;
  int endMs = 0;
  if (!WebPAnimDecoderGetNext(decoder_.get(), &canvas, &endMs)) return false;
  // The canvas belongs to the decoder and is overwritten by the next frame.
  QImage view(canvas, canvas_.width(), canvas_.height(), canvas_.width() * 4,
              QImage::Format_ARGB32);
  *frame = view.copy();
  if (frame->isNull()) throw std::bad_alloc();
  *durationMs = endMs - timestampMs_;
  timestampMs_ = endMs;
  return true;
}

}  // namespace quillet::webp
