// Clipboard image bytes come from whichever program owns the clipboard, and
// stored images from the disk or the cloud: preparing them and turning them
// into PNG may fail only with the format errors, and what succeeds keeps the
// promised sizes.
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/image/image_processor.h"
#include "app/image/webp_codec.h"
#include "core/errors.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensureApplication();
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const quillet::ImageProcessor processor;
  try {
    const quillet::PreparedClipboardImage prepared = processor.prepare(bytes);
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    check(md5.match(prepared.imageId()).hasMatch() && prepared.legacyHash().size() == 64);
    check(prepared.width() >= 1 && prepared.width() <= quillet::ImageProcessor::kMaxSide);
    check(prepared.height() >= 1 && prepared.height() <= quillet::ImageProcessor::kMaxSide);
    checkWebpFits(prepared.imageWebp(), quillet::ImageProcessor::kMaxImageWebpBytes,
                  quillet::ImageProcessor::kMaxSide);
    checkWebpFits(prepared.thumbnailWebp(), quillet::ImageProcessor::kMaxThumbnailWebpBytes,
                  quillet::ImageProcessor::kMaxThumbnailSide);
  } catch (const quillet::FormatError&) {
  }
  try {
    const QByteArray png = processor.webpToPng(bytes);
    check(png.startsWith("\x89PNG\r\n\x1a\n") && !QImage::fromData(png, "PNG").isNull());
  } catch (const quillet::FormatError&) {
  }
  return 0;
}
