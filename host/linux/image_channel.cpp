#include "host/linux/image_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

#include "host/common/dib_to_bmp.h"
#include "host/common/image_arguments.h"
#include "host/common/png_end_offset.h"
#include "host/linux/bmp_target.h"
#include "host/linux/x11_selection_reader.h"

namespace quillet::host {

namespace {

// How long the owner may stay silent: long enough for a busy program to
// convert a large image, short enough that the app's retries stay useful and
// the host's window does not freeze noticeably.
constexpr std::chrono::milliseconds kOwnerTimeout(1500);
// How long one "readImage" may take in all: enough for the largest image at
// the pace of a heavily loaded desktop, and an end to an owner that sends
// just often enough never to fall silent.
constexpr std::chrono::milliseconds kReadDeadline(5000);

const char kPngTarget[] = "image/png";
const char kBmpTarget[] = "image/bmp";
// A device-independent bitmap without a file header, as the app hands it
// over (X11 has no standard name for it).
const char kDibTarget[] = "image/x-dib";

void replyClipboardError(codec::MethodResult& result) {
  result.error("Clipboard error", "Unable to open clipboard");
}

}  // namespace

ImageChannel::ImageChannel(codec::BinaryMessenger* messenger)
    : channel_(messenger, kImageChannel),
      reader_(std::make_unique<X11SelectionReader>(kOwnerTimeout)) {
  channel_.setMethodCallHandler(
      [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handle(call, *result);
      });
}

ImageChannel::~ImageChannel() {
  channel_.setMethodCallHandler({});
}

void ImageChannel::handle(const codec::MethodCall& call, codec::MethodResult& result) {
  try {
    if (call.method == "readImage")
      readImage(result);
    else if (call.method == "writeImage")
      writeImage(call.arguments, result);
    else
      result.notImplemented();
  } catch (const std::bad_alloc&) {
    // Nothing of a failed call may bring the host down; an unanswered result
    // answers "not implemented" when it goes.
    if (call.method == "writeImage" && !result.isAnswered())
      result.error("clipboard_write_failed", "Could not allocate clipboard data");
  }
}

void ImageChannel::readImage(codec::MethodResult& result) {
  // Our own images (and texts) are not news to the app.
  if (QGuiApplication::clipboard()->ownsClipboard() || !reader_->hasOwner())
    return result.success();

  const auto deadline = X11SelectionReader::Clock::now() + kReadDeadline;
  QStringList targets;
  switch (reader_->targets(targets, deadline)) {
    case X11SelectionReader::Result::TimedOut:
      return replyClipboardError(result);
    case X11SelectionReader::Result::NoData:
      return result.success();
    case X11SelectionReader::Result::Ok:
      break;
  }

  codec::Bytes data;
  if (targets.contains(QLatin1String(kPngTarget))) {
    const auto read = reader_->read(kPngTarget, kClipboardImageLimit, data, deadline);
    if (read == X11SelectionReader::Result::TimedOut) return replyClipboardError(result);
    const std::size_t end = PngEndOffset(data.data(), data.size());
    if (read == X11SelectionReader::Result::Ok && end != 0) {
      data.resize(end);
      return result.success(codec::Value(std::move(data)));
    }
  }
  if (targets.contains(QLatin1String(kBmpTarget))) {
    const auto read = reader_->read(kBmpTarget, kClipboardImageLimit, data, deadline);
    if (read == X11SelectionReader::Result::TimedOut) return replyClipboardError(result);
    if (read == X11SelectionReader::Result::Ok) {
      codec::Bytes bmp = bmpTargetToBmpFile(data.data(), data.size());
      if (!bmp.empty()) return result.success(codec::Value(std::move(bmp)));
    }
  }
  result.success();
}

void ImageChannel::writeImage(const codec::Value& arguments, codec::MethodResult& result) {
  const auto images = ReadWriteImageArguments(arguments);
  if (!images) return result.error("invalid_image", "Expected PNG and DIB image bytes");
  const codec::Bytes* png = images->png;
  const codec::Bytes* dib = images->dib;

  // The bitmap goes on the clipboard as it came, whatever its header says;
  // programs that read BMP files get one only when its file header can be
  // written, which needs a header the bitmap rules accept.
  const QByteArray dibBytes(reinterpret_cast<const char*>(dib->data()), qsizetype(dib->size()));
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QLatin1String(kPngTarget),
                QByteArray(reinterpret_cast<const char*>(png->data()), qsizetype(png->size())));
  const QByteArray bmp = dibToBmpTarget(dibBytes);
  if (!bmp.isEmpty()) mime->setData(QLatin1String(kBmpTarget), bmp);
  mime->setData(QLatin1String(kDibTarget), dibBytes);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(mime.release());
  if (!clipboard->ownsClipboard())
    return result.error("clipboard_write_failed", "Could not write image to clipboard");
  result.success();
}

}  // namespace quillet::host
