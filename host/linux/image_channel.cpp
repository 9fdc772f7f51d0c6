#include "host/linux/image_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>
#include <optional>
#include <string>

#include "host/common/dib_to_bmp.h"
#include "host/common/image_arguments.h"
#include "host/common/png_end_offset.h"
#include "host/linux/bmp_target.h"
#include "host/linux/selection_worker.h"

namespace quillet::host {

namespace {

using Reader = X11SelectionReader;

// How long the owner may stay silent: long enough for a busy program to
// convert a large image, short enough that the app's retries stay useful.
constexpr std::chrono::milliseconds kOwnerTimeout(1500);
// How long one "readImage" may take in all: enough for the largest image at
// the pace of a heavily loaded desktop, and an end to an owner that sends
// just often enough never to fall silent.
constexpr std::chrono::milliseconds kImageReadDeadline(5000);
// The same for "readText": the largest text the store takes (a gigabyte)
// comes through INCR in about 40 s.
constexpr std::chrono::milliseconds kTextReadDeadline(60000);

const char kPngTarget[] = "image/png";
const char kBmpTarget[] = "image/bmp";
// A device-independent bitmap without a file header, as the app hands it
// over (X11 has no standard name for it).
const char kDibTarget[] = "image/x-dib";

// How the text of a target is encoded: STRING is Latin-1 (ICCCM); TEXT is
// in whatever type the owner answers it with, and so is COMPOUND_TEXT, for
// an owner that gives it as such; the others are UTF-8.
enum class Encoding { Utf8, Latin1, AsAnswered };

// The text targets, most wanted first. Programs of old offer their text
// only as TEXT or COMPOUND_TEXT.
struct TextTarget {
  const char* name;
  Encoding encoding;
};
constexpr TextTarget kTextTargets[] = {
    {"UTF8_STRING", Encoding::Utf8}, {"text/plain;charset=utf-8", Encoding::Utf8},
    {"STRING", Encoding::Latin1},    {"text/plain", Encoding::Utf8},
    {"TEXT", Encoding::AsAnswered},  {"COMPOUND_TEXT", Encoding::AsAnswered}};

codec::MethodReply unableToOpen() {
  return codec::MethodReply::error("Clipboard error", "Unable to open clipboard");
}

codec::MethodReply changedWhileRead() {
  return codec::MethodReply::error("Clipboard error", "The clipboard changed while it was read");
}

codec::MethodReply textTooLarge(std::uint64_t limit) {
  return codec::MethodReply::error(
      "text_too_large", "The clipboard text is larger than " + std::to_string(limit) + " bytes");
}

codec::Bytes latin1ToUtf8(const codec::Bytes& latin1) {
  codec::Bytes utf8;
  utf8.reserve(latin1.size() + 16);
  for (const std::uint8_t c : latin1) {
    if (c < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.push_back(std::uint8_t(0xc0 | (c >> 6)));
      utf8.push_back(std::uint8_t(0x80 | (c & 0x3f)));
    }
  }
  return utf8;
}

// Brings text of that encoding, which the owner gave as type, to UTF-8;
// false when it is in none that can be read.
bool toUtf8(Reader& reader, Encoding encoding, const std::string& type, codec::Bytes& text) {
  if (encoding == Encoding::AsAnswered) {
    if (type == "UTF8_STRING") return true;
    if (type != "STRING") return reader.textToUtf8(type, text);
    encoding = Encoding::Latin1;
  }
  if (encoding == Encoding::Latin1) text = latin1ToUtf8(text);
  return true;
}

// Asks the owner for its targets; the reply to give when that ends the read.
// An owner that does not even answer this holds the clipboard.
std::optional<codec::MethodReply> ownersTargets(Reader& reader, QStringList& targets,
                                                Reader::Clock::time_point deadline) {
  switch (reader.targets(targets, deadline)) {
    case Reader::Result::TimedOut:
    case Reader::Result::Unanswered:
      return unableToOpen();
    case Reader::Result::NoData:
    case Reader::Result::TooLarge:
      return codec::MethodReply::success();
    case Reader::Result::Ok:
      break;
  }
  return std::nullopt;
}

// One read of the owner's image: its PNG, else its BMP.
codec::MethodReply imageOf(Reader& reader, Reader::Clock::time_point deadline) {
  QStringList targets;
  if (auto early = ownersTargets(reader, targets, deadline)) return std::move(*early);
  codec::Bytes data;
  if (targets.contains(QLatin1String(kPngTarget))) {
    const auto read = reader.read(kPngTarget, kClipboardImageLimit, data, deadline);
    // An owner that answered its targets in time and then takes no notice of
    // the image is not busy but unable to give it (its converter hangs or is
    // missing): asking again would only hold back its text.
    if (read == Reader::Result::Unanswered) return codec::MethodReply::success();
    if (read == Reader::Result::TimedOut) return unableToOpen();
    const std::size_t end = pngEndOffset(data.data(), data.size());
    if (read == Reader::Result::Ok && end != 0) {
      data.resize(end);
      return codec::MethodReply::success(codec::Value(std::move(data)));
    }
  }
  if (targets.contains(QLatin1String(kBmpTarget))) {
    const auto read = reader.read(kBmpTarget, kClipboardImageLimit, data, deadline);
    if (read == Reader::Result::Unanswered) return codec::MethodReply::success();
    if (read == Reader::Result::TimedOut) return unableToOpen();
    if (read == Reader::Result::Ok) {
      codec::Bytes bmp = bmpTargetToBmpFile(data.data(), data.size());
      if (!bmp.empty()) return codec::MethodReply::success(codec::Value(std::move(bmp)));
    }
  }
  return codec::MethodReply::success();
}

// One read of the owner's text, of at most limit UTF-8 bytes.
codec::MethodReply textOf(Reader& reader, std::uint64_t limit, Reader::Clock::time_point deadline) {
  QStringList targets;
  if (auto early = ownersTargets(reader, targets, deadline)) return std::move(*early);
  for (const TextTarget& target : kTextTargets) {
    if (!targets.contains(QLatin1String(target.name))) continue;
    codec::Bytes data;
    std::string type;
    const bool typed = target.encoding == Encoding::AsAnswered;
    switch (reader.read(target.name, std::size_t(limit), data, deadline, typed ? &type : nullptr)) {
      case Reader::Result::TimedOut:
      case Reader::Result::Unanswered:
        return unableToOpen();
      case Reader::Result::TooLarge:
        return textTooLarge(limit);
      case Reader::Result::NoData:
        continue;  // offered, but refused: the next name may serve
      case Reader::Result::Ok:
        break;
    }
    if (target.encoding != Encoding::Utf8) {
      // In an encoding that cannot be read, it is no text: the next name may
      // serve.
      if (!toUtf8(reader, target.encoding, type, data)) continue;
      if (data.size() > limit) return textTooLarge(limit);
    }
    return codec::MethodReply::success(codec::Value(std::move(data)));
  }
  return codec::MethodReply::success();
}

// Runs one read of the clipboard as a whole; a read during which the owner
// changed is dropped, whatever it gave.
template <typename Read>
codec::MethodReply whileOwnerStays(Reader& reader, Read read) {
  reader.watchOwner();
  if (!reader.hasOwner()) return codec::MethodReply::success();
  codec::MethodReply reply = read();
  if (reader.ownerChanged()) return changedWhileRead();
  return reply;
}

}  // namespace

ImageChannel::ImageChannel(codec::BinaryMessenger* messenger)
    : channel_(messenger, kImageChannel),
      worker_(std::make_unique<SelectionWorker>(kOwnerTimeout)) {
  channel_.setMethodCallHandler(
      [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handle(call, std::move(result));
      });
}

ImageChannel::~ImageChannel() {
  channel_.setMethodCallHandler({});
}

void ImageChannel::handle(const codec::MethodCall& call,
                          std::unique_ptr<codec::MethodResult> result) {
  try {
    if (call.method == "readImage")
      readImage(std::move(result));
    else if (call.method == "readText")
      readText(call.arguments, std::move(result));
    else if (call.method == "writeImage")
      writeImage(call.arguments, *result);
    else
      result->notImplemented();
  } catch (const std::bad_alloc&) {
    // Nothing of a failed call may bring the host down; an unanswered result
    // answers "not implemented" when it goes.
    if (call.method == "writeImage" && result && !result->isAnswered())
      result->error("clipboard_write_failed", "Could not allocate clipboard data");
  }
}

void ImageChannel::readImage(std::unique_ptr<codec::MethodResult> result) {
  // Our own images (and texts) are not news to the app.
  if (QGuiApplication::clipboard()->ownsClipboard()) return result->success();
  std::shared_ptr<codec::MethodResult> shared = std::move(result);
  worker_->post(
      [](Reader& reader) {
        const auto deadline = Reader::Clock::now() + kImageReadDeadline;
        return whileOwnerStays(reader, [&] { return imageOf(reader, deadline); });
      },
      [shared](codec::Bytes reply) { shared->answerEncoded(std::move(reply)); });
}

void ImageChannel::readText(const codec::Value& arguments,
                            std::unique_ptr<codec::MethodResult> result) {
  const std::optional<std::uint64_t> limit = readTextLimit(arguments);
  if (!limit) return result->error("bad_arguments", "Expected a text limit");
  // The app sees its own copies come back; they are read here, not asked of
  // the X server.
  std::shared_ptr<codec::MethodResult> shared = std::move(result);
  const auto done = [shared](codec::Bytes reply) { shared->answerEncoded(std::move(reply)); };
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->ownsClipboard()) {
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return shared->success();
    // The text is shared, not copied; its UTF-8 form is made on the worker,
    // as a text read from another owner is.
    return worker_->post(
        [text = data->text(), limit = *limit](Reader&) {
          const QByteArray utf8 = text.toUtf8();
          if (std::uint64_t(utf8.size()) > limit) return textTooLarge(limit);
          return codec::MethodReply::success(
              codec::Value(codec::Bytes(utf8.cbegin(), utf8.cend())));
        },
        done);
  }
  worker_->post(
      [limit = *limit](Reader& reader) {
        const auto deadline = Reader::Clock::now() + kTextReadDeadline;
        return whileOwnerStays(reader, [&] { return textOf(reader, limit, deadline); });
      },
      done);
}

void ImageChannel::writeImage(const codec::Value& arguments, codec::MethodResult& result) {
  const auto images = readWriteImageArguments(arguments);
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
