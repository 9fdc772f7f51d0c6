// Clipboard image bytes come from whichever program owns the clipboard, and
// stored images from the disk or the cloud: preparing them and turning them
// into PNG may fail only with the format errors, and what succeeds keeps the
// promised sizes.
//
// Kept quick, so that many inputs are tried: inputs of at most 64 KiB, fitted
// into 256 pixels instead of 4096 (so PNG and BMP files beyond that go through
// the readers that fit while decoding, and the encoders get small pictures),
// and formats that are decoded whole are left out when they declare more
// pixels than a 512 x 512 picture: those cost seconds each and reach no code
// that a smaller one does not.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/image/fitted_file.h"
#include "app/image/image_processor.h"
#include "app/image/webp_codec.h"
#include "core/errors.h"

namespace {

constexpr std::size_t kMaxInputBytes = 64 * 1024;
constexpr int kMaxSide = 256;
constexpr qint64 kMaxDeclaredPixels = 512 * 512;

// The decoders are Qt plug-ins, which want an application object; the replay
// driver brings one, libFuzzer does not.
void ensureApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_image";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

void check(bool condition) {
  if (!condition) std::abort();
}

void checkWebpFits(const QByteArray& webp, qint64 maxBytes, int maxSide) {
  quillet::webp::WebpHeader header;
  check(webp.size() <= maxBytes && quillet::webp::readHeader(webp, &header));
  check(header.size.width() >= 1 && header.size.height() >= 1);
  check(qMax(header.size.width(), header.size.height()) <= maxSide);
}

// What the first frame of a file decoded whole declares; an empty size when
// nothing is declared.
QSize declaredSize(const QByteArray& bytes) {
  quillet::webp::WebpHeader header;
  if (quillet::webp::hasWebpSignature(bytes))
    return quillet::webp::readHeader(bytes, &header) ? header.size : QSize();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).size();
}

bool declaresFewPixels(const QByteArray& bytes) {
  const QSize size = declaredSize(bytes);
  return qint64(qMax(size.width(), 0)) * qMax(size.height(), 0) <= kMaxDeclaredPixels;
}

bool isFittedWhileDecoding(const QByteArray& bytes) {
  return quillet::fitWhileDecoding(bytes, kMaxSide).outcome !=
         quillet::FittedFile::Outcome::Unchanged;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensureApplication();
  if (size > kMaxInputBytes) return 0;
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const bool fewPixels = declaresFewPixels(bytes);
  if (!fewPixels && !isFittedWhileDecoding(bytes)) return 0;
  const quillet::ImageProcessor processor;
  try {
    const quillet::PreparedClipboardImage prepared = quillet::ImageProcessor::prepareWithLimits(
        bytes, quillet::ImageProcessor::kMaxImageWebpBytes,
        quillet::ImageProcessor::kMaxThumbnailWebpBytes, kMaxSide);
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    check(md5.match(prepared.imageId()).hasMatch() && prepared.legacyHash().size() == 64);
    check(prepared.width() >= 1 && prepared.width() <= kMaxSide);
    check(prepared.height() >= 1 && prepared.height() <= kMaxSide);
    checkWebpFits(prepared.imageWebp(), quillet::ImageProcessor::kMaxImageWebpBytes, kMaxSide);
    checkWebpFits(prepared.thumbnailWebp(), quillet::ImageProcessor::kMaxThumbnailWebpBytes,
                  quillet::ImageProcessor::kMaxThumbnailSide);
  } catch (const quillet::FormatError&) {
  }
  if (!fewPixels) return 0;  // decoded whole
  try {
    const QByteArray png = processor.webpToPng(bytes);
    check(png.startsWith("\x89PNG\r\n\x1a\n") && !QImage::fromData(png, "PNG").isNull());
  } catch (const quillet::FormatError&) {
  }
  return 0;
}
