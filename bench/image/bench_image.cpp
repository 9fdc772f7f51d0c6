// Image pipeline figures, each beside a reference measured in this run:
//   - prepare of a 3840 x 2160 screenshot PNG against the bare codec calls it
//     is made of (decode, WebP at 85, the resize, WebP at 78, two digests);
//   - the peak resident memory that prepare of a 4096 x 4096 photo adds,
//     against the size of the decoded photo;
//   - loadThumbnail on a cache hit against reading the same file.
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/image/image_clip_sync_service.h"
#include "app/image/image_processor.h"
#include "bench/support/figure.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/app/image/image_fixtures.h"

namespace {

using quillet::Clip;
using quillet::FirebaseImageStorage;
using quillet::ImageClipSyncService;
using quillet::ImageLocalCache;
using quillet::ImageProcessor;
using quillet::PreparedClipboardImage;
using quillet::bench::median;
using quillet::bench::reportRatio;

QByteArray pngOf(const QImage& image) {
  return quillet::test::encodeAs(image, "PNG");
}

// Smooth light with grain: what a camera picture looks like to a codec.
QImage photo(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  const double fx = 0.002 + random.bounded(0.004), fy = 0.003 + random.bounded(0.004);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const double light = 0.5 + 0.25 * std::sin(x * fx) + 0.25 * std::cos(y * fy + x * 0.001);
      const int grain = static_cast<int>(random.bounded(24)) - 12;
      auto channel = [&](double weight) {
        return std::clamp(static_cast<int>(light * weight) + grain, 0, 255);
      };
      line[x] = qRgb(channel(250), channel(205), channel(160));
    }
  }
  return image;
}

// A desktop: window chrome in flat colours, lines of text, a photo inside.
QImage screenshot() {
  QImage image(3840, 2160, QImage::Format_RGB32);
  image.fill(QColor(0xf3, 0xf3, 0xf3));
  QPainter painter(&image);
  painter.fillRect(0, 0, 3840, 64, QColor(0x2b, 0x57, 0x9a));
  painter.fillRect(0, 64, 560, 2096, QColor(0xe1, 0xe4, 0xe8));
  painter.fillRect(2400, 180, 1300, 900, Qt::white);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(26);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  const QString words = QStringLiteral(
      "Copied text, a list of clips, settings and menus: the usual things on a screen. ");
  for (int line = 0; line < 60; ++line)
    painter.drawText(600, 120 + line * 34, words + QString::number(line * 7919));
  for (int line = 0; line < 26; ++line)
    painter.drawText(2440, 230 + line * 32, QStringLiteral("Row %1  %2").arg(line).arg(words));
  painter.drawImage(2400, 1180, photo(1280, 860, 5));
  painter.end();
  return image;
}

// The work of prepare done with the codec calls alone.
qsizetype bareCodecCalls(const QByteArray& png) {
  const QImage decoded = QImage::fromData(png);
  const QByteArray full = quillet::test::referenceWebp(decoded, 85);
  const QByteArray thumbnail =
      quillet::test::referenceWebp(ImageProcessor::fitWithin(decoded, 320), 78);
  const QByteArray md5 = QCryptographicHash::hash(png, QCryptographicHash::Md5);
  const QByteArray sha = QCryptographicHash::hash(png, QCryptographicHash::Sha256);
  return full.size() + thumbnail.size() + md5.size() + sha.size();
}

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
  qsizetype sink = 0;
  for (int round = 0; round < 7; ++round) {
    // Alternating, so that a slow spell of the machine hits both alike.
    prepared.push_back(millisecondsOf([&] { sink += processor.prepare(png).imageWebp().size(); }));
    reference.push_back(millisecondsOf([&] { sink += bareCodecCalls(png); }));
  }
  std::printf("(screenshot PNG %lld bytes, output checksum %lld)\n",
              static_cast<long long>(png.size()), static_cast<long long>(sink));
  return reportRatio(QStringLiteral("prepare of a 3840x2160 screenshot PNG, median"),
                     median(prepared), median(reference), QStringLiteral("ms"), 1.15);
}

// Peak resident memory, in bytes, since the last resetPeak().
double peakResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

bool resetPeak() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

bool preparePhotoMemory() {
  QByteArray png = pngOf(photo(4096, 4096, 11));
  const double decodedBytes = static_cast<double>(QImage::fromData(png).sizeInBytes());
  const ImageProcessor processor;
  (void)processor.prepare(pngOf(photo(64, 64, 3)));  // plug-ins and codec tables loaded
  malloc_trim(0);
  if (!resetPeak()) {
    std::printf("prepare of a 4096x4096 photo: peak memory cannot be measured here  MISSED\n");
    return false;
  }
  const double before = quillet::bench::residentBytes();
  const qsizetype size = processor.prepare(png).imageWebp().size();
  const double added = peakResidentBytes() - before;
  std::printf("(photo PNG %lld bytes, WebP %lld bytes)\n", static_cast<long long>(png.size()),
              static_cast<long long>(size));
  return reportRatio(QStringLiteral("prepare of a 4096x4096 photo, peak resident memory added"),
                     added / (1024 * 1024), decodedBytes / (1024 * 1024), QStringLiteral("MiB"), 4);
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
  ok = prepareScreenshot() && ok;
  ok = loadThumbnailHit() && ok;
  return ok ? 0 : 1;
}
