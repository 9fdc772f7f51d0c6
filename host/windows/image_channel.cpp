#include "host/windows/image_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "engine/codec/method_codec.h"
#include "engine/codec/standard_codec.h"
#include "host/common/dib_to_bmp.h"
#include "host/common/image_arguments.h"
#include "host/common/png_end_offset.h"

namespace quillet::host {

namespace {

using Session = ClipboardWorker::Session;

// How long a read may take in all, the owner's rendering included: enough
// for the largest image at the pace of a heavily loaded desktop. Windows
// itself gives up on an owner after 30 s; the clipboard is not held that long.
constexpr std::chrono::milliseconds kImageReadDeadline(5000);
// The same for "readText": enough for the largest text the store takes.
constexpr std::chrono::milliseconds kTextReadDeadline(30000);
// A write waits on the clipboard's former owner, which hears that it lost it.
constexpr std::chrono::milliseconds kImageWriteDeadline(5000);

const char kNotRendered[] = "The clipboard owner did not render its data";
const char kNotRenderedInTime[] = "The clipboard owner did not render its data in time";
const char kNotLocked[] = "Unable to lock the clipboard data";
const char kNoMemory[] = "Not enough memory for the clipboard";

codec::Bytes clipboardError(const char* message) {
  return codec::encodeErrorReply("Clipboard error", message, {});
}

codec::Bytes writeFailed(const char* message) {
  return codec::encodeErrorReply("clipboard_write_failed", message, {});
}

// Locks clipboard data for as long as it is read.
class LockedData {
 public:
  explicit LockedData(HANDLE data)
      : data_(data), bytes_(static_cast<const std::uint8_t*>(GlobalLock(data))) {}
  ~LockedData() {
    if (bytes_) GlobalUnlock(data_);
  }
  LockedData(const LockedData&) = delete;
  LockedData& operator=(const LockedData&) = delete;
  const std::uint8_t* bytes() const { return bytes_; }

 private:
  HANDLE data_;
  const std::uint8_t* bytes_;
};

// The room a success reply's head takes before a byte array: the envelope,
// the value's type and its size field.
constexpr std::size_t kReplyHead = 16;
// The success envelope and the uint8 array's type of the standard encoding
// (method_codec.h, standard_codec.h).
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kUint8Array = 8;

// The success reply holding size bytes of data, which are copied once,
// straight behind the reply's head: an image goes from the clipboard's
// memory to the app in this one buffer.
codec::Bytes byteArrayReply(const std::uint8_t* data, std::size_t size) {
  codec::MessageWriter head;
  head.reserve(kReplyHead + size);
  head.writeByte(kSuccessEnvelope);
  head.writeByte(kUint8Array);
  head.writeSize(size);
  codec::Bytes reply = head.take();
  reply.insert(reply.end(), data, data + size);
  return reply;
}

// Answers through raw, which shares its one answer with result: the worker's
// replies are encoded already. result only waits until then, since one that
// goes unanswered answers "not implemented"; after raw its answer is ignored.
ClipboardWorker::Done answerThrough(codec::BinaryReply raw,
                                    std::unique_ptr<codec::MethodResult> result) {
  return [raw = std::move(raw), waiting = std::shared_ptr<codec::MethodResult>(std::move(result))](
             codec::Bytes reply) { raw(std::move(reply)); };
}

// Frees a global memory block unless ownership passed on (release()).
class GlobalBlock {
 public:
  GlobalBlock() = default;
  ~GlobalBlock() { reset(nullptr); }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL get() const { return block_; }
  void reset(HGLOBAL block) {
    if (block_) GlobalFree(block_);
    block_ = block;
  }
  void release() { block_ = nullptr; }

 private:
  HGLOBAL block_ = nullptr;
};

// WideCharToMultiByte takes int lengths: longer texts go in pieces, none of
// which ends between the two halves of a surrogate pair.
constexpr std::size_t kTextPiece = std::size_t(1) << 24;

// Calls convert(piece, length) for each piece of text, in order; false when
// a call gives 0 (the conversion failed).
template <typename Convert>
bool forEachPiece(const wchar_t* text, std::size_t length, Convert convert) {
  for (std::size_t at = 0; at < length;) {
    std::size_t count = std::min(kTextPiece, length - at);
    if (at + count < length && IS_HIGH_SURROGATE(text[at + count - 1])) --count;
    if (convert(text + at, int(count)) == 0) return false;
    at += count;
  }
  return true;
}

// The length of text in UTF-8, counted without converting it, or nothing
// when the system cannot convert it.
std::optional<std::uint64_t> utf8Length(const wchar_t* text, std::size_t length) {
  std::uint64_t size = 0;
  const bool counted = forEachPiece(text, length, [&](const wchar_t* piece, int count) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, piece, count, nullptr, 0, nullptr, nullptr);
    size += std::uint64_t(bytes);
    return bytes;
  });
  if (!counted) return std::nullopt;
  return size;
}

// The UTF-8 of text, size bytes as utf8Length counted them. An unpaired
// surrogate becomes U+FFFD: the owner's text is handed on, not judged.
std::vector<std::uint8_t> toUtf8(const wchar_t* text, std::size_t length, std::size_t size) {
  std::vector<std::uint8_t> utf8;
  // Room for the reply's head, which encoding then puts before the text in
  // this buffer rather than copying both into a new one.
  utf8.reserve(size + kReplyHead);
  utf8.resize(size);
  std::size_t written = 0;
  forEachPiece(text, length, [&](const wchar_t* piece, int count) {
    const int room = int(std::min<std::size_t>(utf8.size() - written, 0x7fffffff));
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, piece, count,
                            reinterpret_cast<char*>(utf8.data() + written), room, nullptr, nullptr);
    written += std::size_t(bytes);
    return bytes;
  });
  utf8.resize(written);
  return utf8;
}

// One format of the open clipboard as the reply that hands it on: the PNG
// up to its IEND chunk, or the BMP file of a bitmap. Nothing when the format
// is absent or its data unusable, and when failure is set: the owner
// rendered nothing, or the data could not be locked.
std::optional<codec::Bytes> readImageFormat(Session& session, UINT format, bool asPng,
                                            const char*& failure) {
  if (format == 0 || !IsClipboardFormatAvailable(format)) return std::nullopt;
  HANDLE data = session.data(format);
  if (!data) {
    failure = kNotRendered;
    return std::nullopt;
  }
  const SIZE_T size = GlobalSize(data);
  if (size == 0 || size > kClipboardImageLimit) return std::nullopt;
  const LockedData locked(data);
  if (!locked.bytes()) {
    failure = kNotLocked;
    return std::nullopt;
  }
  if (asPng) {
    const std::size_t length = pngEndOffset(locked.bytes(), size);
    if (length == 0) return std::nullopt;
    return byteArrayReply(locked.bytes(), length);
  }
  codec::Bytes bmp = dibToBmpFile(locked.bytes(), size);
  if (bmp.empty()) return std::nullopt;
  return codec::encodeSuccessReply(codec::Value(std::move(bmp)));
}

// What a write puts on the clipboard, freed unless the clipboard took it.
struct ImageBlocks {
  GlobalBlock dib;
  GlobalBlock png;
};

codec::Bytes writeImageBlocks(Session& session, HWND window, UINT pngFormat, ImageBlocks& blocks) {
  // Opened for the pop-up window, which the emptying makes the owner.
  if (!session.open(window) || !EmptyClipboard() || !SetClipboardData(CF_DIBV5, blocks.dib.get()))
    return writeFailed("Could not write image to clipboard");
  blocks.dib.release();  // the clipboard owns it now
  if (pngFormat != 0 && blocks.png.get() && SetClipboardData(pngFormat, blocks.png.get()))
    blocks.png.release();
  return codec::encodeSuccessReply(codec::Value());
}

void writeClipboardImage(ClipboardWorker& worker, HWND window, UINT pngFormat,
                         const codec::Value& arguments, std::unique_ptr<codec::MethodResult> result,
                         const codec::BinaryReply& raw) {
  const auto images = readWriteImageArguments(arguments);
  if (!images) return result->error("invalid_image", "Expected PNG and DIB image bytes");
  auto blocks = std::make_shared<ImageBlocks>();
  blocks->dib.reset(copyToMovableMemory(*images->dib));
  if (!blocks->dib.get())
    return result->error("clipboard_write_failed", "Could not allocate clipboard data");
  // Without memory for it the PNG is simply not offered.
  blocks->png.reset(copyToMovableMemory(*images->png));
  worker.post(
      [window, pngFormat, blocks](Session& session) {
        return writeImageBlocks(session, window, pngFormat, *blocks);
      },
      kImageWriteDeadline, writeFailed("Could not write image to clipboard"),
      answerThrough(raw, std::move(result)));
}

void handleImageCall(ClipboardWorker& worker, HWND window, UINT pngFormat,
                     const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result,
                     const codec::BinaryReply& raw) {
  try {
    if (call.method == "readImage") {
      worker.post([window, pngFormat](
                      Session& session) { return readClipboardImage(session, window, pngFormat); },
                  kImageReadDeadline, clipboardError(kNotRenderedInTime),
                  answerThrough(raw, std::move(result)));
    } else if (call.method == "readText") {
      const std::optional<std::uint64_t> limit = readTextLimit(call.arguments);
      if (!limit) return result->error("bad_arguments", "Expected a text limit");
      worker.post([limit = *limit](Session& session) { return readClipboardText(session, limit); },
                  kTextReadDeadline, clipboardError(kNotRenderedInTime),
                  answerThrough(raw, std::move(result)));
    } else if (call.method == "writeImage") {
      writeClipboardImage(worker, window, pngFormat, call.arguments, std::move(result), raw);
    } else {
      result->notImplemented();
    }
  } catch (const std::bad_alloc&) {
    // A copy that cannot be made must not bring the host down. A read is
    // tried again; a write reports what failed. An answer given already
    // stays.
    raw(call.method == "writeImage" ? writeFailed("Could not allocate clipboard data")
                                    : clipboardError(kNoMemory));
  }
}

}  // namespace

void openImageChannel(codec::BinaryMessenger* messenger, HWND window) {
  const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
  auto worker = std::make_shared<ClipboardWorker>();
  messenger->setMessageHandler(
      kImageChannel, [window, pngFormat, worker](codec::Bytes message, codec::BinaryReply reply) {
        // A copy of the reply shares its one answer: the worker's replies go
        // through it as they are, encoded on its thread.
        const codec::BinaryReply raw = reply;
        codec::dispatchMethodCall(
            kImageChannel, std::move(message), std::move(reply),
            [&](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
              handleImageCall(*worker, window, pngFormat, call, std::move(result), raw);
            });
      });
}

codec::Bytes readClipboardImage(Session& session, HWND window, UINT pngFormat) {
  const bool hasPng = pngFormat != 0 && IsClipboardFormatAvailable(pngFormat);
  if (!hasPng && !IsClipboardFormatAvailable(CF_DIBV5) && !IsClipboardFormatAvailable(CF_DIB))
    return codec::encodeSuccessReply(codec::Value());
  if (!session.open()) return clipboardError("Unable to open clipboard");
  // The app's own copies are not news to it.
  if (GetClipboardOwner() == window) return codec::encodeSuccessReply(codec::Value());
  const char* failure = nullptr;
  const std::pair<UINT, bool> formats[] = {{pngFormat, true}, {CF_DIBV5, false}, {CF_DIB, false}};
  for (const auto& [format, asPng] : formats) {
    if (auto reply = readImageFormat(session, format, asPng, failure)) return std::move(*reply);
    if (session.givenUp()) return {};
  }
  // An image that its owner did not hand over may come at the next try.
  if (failure) return clipboardError(failure);
  return codec::encodeSuccessReply(codec::Value());
}

codec::Bytes readClipboardText(Session& session, std::uint64_t limit) {
  const DWORD sequence = GetClipboardSequenceNumber();
  // The system offers CF_UNICODETEXT for CF_TEXT and CF_OEMTEXT too.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return codec::encodeSuccessReply(codec::Value());
  if (!session.open()) return clipboardError("Unable to open clipboard");

  // Unlike images, the app's own texts come back: it recognises them itself.
  HANDLE data = session.data(CF_UNICODETEXT);
  if (session.givenUp()) return {};
  if (!data) return clipboardError(kNotRendered);
  // An empty block cannot be locked, and holds no text.
  if (GlobalSize(data) == 0) return codec::encodeSuccessReply(codec::Value());
  const LockedData locked(data);
  const auto* text = reinterpret_cast<const wchar_t*>(locked.bytes());
  if (!text) return clipboardError(kNotLocked);
  // The text ends at its first NUL, or with its block. A text longer than
  // the limit is told without a look past limit + 1 units.
  const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
  const std::size_t scanned = std::size_t(std::min<std::uint64_t>(units, limit + 1));
  const std::size_t length = std::size_t(std::find(text, text + scanned, L'\0') - text);
  // Every UTF-16 unit takes at least one UTF-8 byte.
  std::optional<std::uint64_t> size;
  if (length <= limit) size = utf8Length(text, length);
  const bool tooLarge = length > limit || (size && *size > limit);
  std::optional<std::vector<std::uint8_t>> utf8;
  if (size && !tooLarge) utf8 = toUtf8(text, length, std::size_t(*size));

  // Another program may have changed the clipboard between the look at its
  // formats and the open: what was read may belong to either content, and
  // the app asks again.
  if (GetClipboardSequenceNumber() != sequence)
    return clipboardError("The clipboard changed while it was read");
  if (tooLarge)
    return codec::encodeErrorReply(
        "text_too_large", "The clipboard text is larger than " + std::to_string(limit) + " bytes",
        {});
  if (!utf8) return codec::encodeSuccessReply(codec::Value());
  return codec::encodeSuccessReply(codec::Value(std::move(*utf8)));
}

HGLOBAL copyToMovableMemory(const std::vector<std::uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  void* target = GlobalLock(block);
  if (!target) {
    GlobalFree(block);
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

}  // namespace quillet::host
