// Image pipeline figures, each beside a reference measured in this run:
//   - prepare of a 3840 x 2160 screenshot PNG against the same work done one
//     step after another with libwebp's default settings (decode, WebP at 85,
//     the resize, WebP at 78, two digests), and the sizes of its two WebP
//     files against those the default settings make;
//   - the peak resident memory that prepare of a 4096 x 4096 photo adds,
//     against the size of the decoded photo;
//   - the peak resident memory that prepare of a 1920 x 36000 full-page
//     screenshot PNG adds, against the size of its fitted image (218 x 4096):
//     at most four times that and one source row;
//   - loadThumbnail on a cache hit against reading the same file.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "app/image/image_clip_sync_service.h"
#include "app/image/image_processor.h"
#include "app/image/nearest_fit.h"
#include "bench/support/default_preparation.h"
#include "bench/support/figure.h"
#include "bench/support/sample_pictures.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/app/image/image_files.h"
#include "tests/app/image/image_fixtures.h"

namespace {

using quillet::Clip;
using quillet::FirebaseImageStorage;
using quillet::ImageClipSyncService;
using quillet::ImageLocalCache;
using quillet::ImageProcessor;
using quillet::PreparedClipboardImage;
using quillet::bench::median;
using quillet::bench::photo;
using quillet::bench::pngOf;
using quillet::bench::prepareWithDefaults;
using quillet::bench::reportRatio;
using quillet::bench::screenshot;
using quillet::bench::WebpSizes;

double millisecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool prepareScreenshot() {
  const QByteArray png = pngOf(screenshot());
  const ImageProcessor processor;
  std::vector<double> prepared, reference;
  WebpSizes ours, defaults;
  for (int round = 0; round < 7; ++round) {
    // Alternating, so that a slow spell of the machine hits both alike.
    prepared.push_back(millisecondsOf([&] {
      const PreparedClipboardImage result = processor.prepare(png);
      ours = {result.imageWebp().size(), result.thumbnailWebp().size()};
    }));
    reference.push_back(millisecondsOf([&] { defaults = prepareWithDefaults(png); }));
  }
  std::printf("(screenshot PNG %lld bytes)\n", static_cast<long long>(png.size()));
  bool ok = reportRatio(QStringLiteral("prepare of a 3840x2160 screenshot PNG, median"),
                        median(prepared), median(reference), QStringLiteral("ms"), 0.5);
  ok = reportRatio(QStringLiteral("full-size WebP of the 3840x2160 screenshot"),
                   static_cast<double>(ours.imageWebp), static_cast<double>(defaults.imageWebp),
                   QStringLiteral("bytes"), 1.1) &&
       ok;
  return reportRatio(QStringLiteral("WebP thumbnail of the 3840x2160 screenshot"),
                     static_cast<double>(ours.thumbnailWebp),
                     static_cast<double>(defaults.thumbnailWebp), QStringLiteral("bytes"), 1.1) &&
         ok;
}

// The peak resident memory that prepare of the bytes adds, in MiB; negative
// when it cannot be measured here.
double peakMemoryAddedMiB(const QByteArray& bytes) {
  const ImageProcessor processor;
  // Plug-ins, codec tables and the pool's threads in place first.
  (void)processor.prepare(pngOf(photo(64, 64, 3)));
  malloc_trim(0);
  if (!quillet::bench::resetPeak()) return -1;
  const double before = quillet::bench::residentBytes();
  const qsizetype size = processor.prepare(bytes).imageWebp().size();
  const double added = quillet::bench::peakResidentBytes() - before;
  std::printf("(input %lld bytes, WebP %lld bytes)\n", static_cast<long long>(bytes.size()),
              static_cast<long long>(size));
  return added / (1024 * 1024);
}

bool preparePhotoMemory() {
  QByteArray png = pngOf(photo(4096, 4096, 11));
  const double decodedBytes = static_cast<double>(QImage::fromData(png).sizeInBytes());
  return reportRatio(QStringLiteral("prepare of a 4096x4096 photo, peak resident memory added"),
                     peakMemoryAddedMiB(png), decodedBytes / (1024 * 1024), QStringLiteral("MiB"),
                     4);
}

// A long web page taken as one screenshot: a page of text, headings and a
// picture, again and again down 36000 rows, written row by row.
QByteArray fullPageScreenshotPng() {
  QImage page(1920, 1800, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.fillRect(0, 0, 1920, 90, QColor(0x24, 0x29, 0x2f));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  painter.setFont(font);
  painter.setPen(QColor(0x1f, 0x23, 0x28));
  const QString words = QStringLiteral(
      "A paragraph of an article that goes on for a while, as articles on long pages do. ");
  for (int line = 0; line < 40; ++line)
    painter.drawText(360, 150 + line * 30, words + QString::number(line * 104729));
  painter.drawImage(360, 1380, photo(1200, 380, 17));
  painter.end();
  return quillet::test::streamedPngFile(
      {.width = 1920, .height = 36'000, .colourType = 2}, [&page](int y, uchar* row) {
        const auto* from = reinterpret_cast<const QRgb*>(page.constScanLine(y % page.height()));
        for (int x = 0; x < page.width(); ++x) {
          row[3 * x] = uchar(qRed(from[x]));
          row[3 * x + 1] = uchar(qGreen(from[x]));
          row[3 * x + 2] = uchar(qBlue(from[x]));
        }
      });
}

bool prepareFullPageMemory() {
  const QByteArray png = fullPageScreenshotPng();
  const QSize fitted = quillet::fittedSize({1920, 36'000}, ImageProcessor::kMaxSide);
  const double fittedBytes = 4.0 * fitted.width() * fitted.height();
  const double sourceRowBytes = 3.0 * 1920;
  return reportRatio(
      QStringLiteral("prepare of a 1920x36000 full-page screenshot PNG, peak resident memory "
                     "added, reference its fitted image"),
      peakMemoryAddedMiB(png), fittedBytes / (1024 * 1024), QStringLiteral("MiB"),
      (4 * fittedBytes + sourceRowBytes) / fittedBytes);
}

// The thumbnail of a screenshot in the cache of a scratch home, loaded the
// way the list's rows load it, against a plain read of the same file.
bool loadThumbnailHit() {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  const ImageClipSyncService service(FirebaseImageStorage{}, ImageLocalCache{}, ImageProcessor{});
  const PreparedClipboardImage prepared = service.prepare(pngOf(screenshot()));
  quillet::waitFor(service.cachePrepared(prepared));
  const Clip clip({.content = QString(QStringLiteral("image:") + prepared.imageId()),
                   .payloadType = Clip::kPayloadImage,
                   .imageId = prepared.imageId()});
  const QString path =
      *ImageLocalCache::filePath(prepared.imageId(), quillet::ImageVariant::thumbnail);
  auto readFile = [path] {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  };

  std::vector<double> loaded, reference;
  qsizetype sink = 0;
  for (int round = 0; round < 2000; ++round) {
    loaded.push_back(
        millisecondsOf([&] { sink += quillet::waitFor(service.loadThumbnail(clip))->size(); }));
    reference.push_back(millisecondsOf([&] { sink += readFile().size(); }));
  }
  std::printf("(thumbnail %lld bytes, %lld read in all)\n",
              static_cast<long long>(prepared.thumbnailWebp().size()),
              static_cast<long long>(sink));
  return reportRatio(QStringLiteral("loadThumbnail on a cache hit, median"), median(loaded) * 1000,
                     median(reference) * 1000, QStringLiteral("us"), 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool ok = preparePhotoMemory();  // first, while the heap is still small
  ok = prepareFullPageMemory() && ok;
  ok = prepareScreenshot() && ok;
  ok = loadThumbnailHit() && ok;
  return ok ? 0 : 1;
}
