#include "app/image/webp_codec.h"

#include <QtEndian>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <climits>
#include <new>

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

bool isSupportedFormat(const QImage& image) {
  return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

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

bool hasWebpSignature(const QByteArray& bytes) {
  return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QByteArray encodeLossy(const QImage& image, int quality, int method) {
  Q_ASSERT(isSupportedFormat(image));
  const WebPConfig config = lossyConfig(quality, method);
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw AppError(QStringLiteral("libwebp version mismatch"));
  picture.width = image.width();
  picture.height = image.height();
  // Importing converts straight to the encoder's YUV planes, which the picture
  // owns; the image itself is only read.
  const auto* pixels = image.constBits();
  const int stride = static_cast<int>(image.bytesPerLine());
  const bool imported = image.format() == QImage::Format_ARGB32
                            ? WebPPictureImportBGRA(&picture, pixels, stride)
                            : WebPPictureImportBGRX(&picture, pixels, stride);
  if (!imported) {
    WebPPictureFree(&picture);
    throw std::bad_alloc();
  }
  QByteArray out;
  picture.writer = writeToByteArray;
  picture.custom_ptr = &out;
  const bool ok = WebPEncode(&config, &picture);
  const int error = picture.error_code;
  WebPPictureFree(&picture);
  if (!ok) throwEncoderError(error);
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
  Q_ASSERT(isSupportedFormat(frame));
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
