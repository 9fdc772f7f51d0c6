#include "host/windows/image_channel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "host/common/dib_to_bmp.h"
#include "host/common/image_arguments.h"
#include "host/common/png_end_offset.h"

namespace quillet::host {

namespace {

// Closes the clipboard when it goes, so that no path leaves it open.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND window) : open_(OpenClipboard(window) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool isOpen() const { return open_; }

 private:
  bool open_;
};

// Frees a global memory block unless ownership passed on (release()).
class GlobalBlock {
 public:
  explicit GlobalBlock(HGLOBAL block) : block_(block) {}
  ~GlobalBlock() {
    if (block_) GlobalFree(block_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL get() const { return block_; }
  void release() { block_ = nullptr; }

 private:
  HGLOBAL block_;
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
  std::vector<std::uint8_t> utf8(size);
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

void answerTextTooLarge(codec::MethodResult& result, std::uint64_t limit) {
  result.error("text_too_large",
               "The clipboard text is larger than " + std::to_string(limit) + " bytes");
}

}  // namespace

void openImageChannel(codec::BinaryMessenger* messenger, HWND window) {
  const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
  codec::MethodChannel(messenger, kImageChannel)
      .setMethodCallHandler([window, pngFormat](const codec::MethodCall& call,
                                                std::unique_ptr<codec::MethodResult> result) {
        handleImageCall(window, pngFormat, call, *result);
      });
}

void handleImageCall(HWND window, UINT pngFormat, const codec::MethodCall& call,
                     codec::MethodResult& result) {
  try {
    if (call.method == "readImage")
      readClipboardImage(window, pngFormat, result);
    else if (call.method == "readText")
      readClipboardText(window, call.arguments, result);
    else if (call.method == "writeImage")
      writeClipboardImage(window, pngFormat, call.arguments, result);
    else
      result.notImplemented();
  } catch (const std::bad_alloc&) {
    // A copy that cannot be made must not bring the host down. A read has
    // nothing to give; a write reports what failed.
    if (result.isAnswered()) return;
    if (call.method == "writeImage")
      result.error("clipboard_write_failed", "Could not allocate clipboard data");
    else
      result.success();
  }
}

void readClipboardImage(HWND window, UINT pngFormat, codec::MethodResult& result) {
  const bool hasPng = pngFormat != 0 && IsClipboardFormatAvailable(pngFormat);
  if (!hasPng && !IsClipboardFormatAvailable(CF_DIBV5) && !IsClipboardFormatAvailable(CF_DIB))
    return result.success();

  std::vector<std::uint8_t> bytes;
  {
    OpenedClipboard clipboard(window);
    if (!clipboard.isOpen()) return result.error("Clipboard error", "Unable to open clipboard");
    // The app's own copies are not news to it.
    if (GetClipboardOwner() != window) {
      bytes = readClipboardFormat(pngFormat, true);
      if (bytes.empty()) bytes = readClipboardFormat(CF_DIBV5, false);
      if (bytes.empty()) bytes = readClipboardFormat(CF_DIB, false);
    }
  }
  if (bytes.empty()) return result.success();
  result.success(codec::Value(std::move(bytes)));
}

void readClipboardText(HWND window, const codec::Value& arguments, codec::MethodResult& result) {
  const std::optional<std::uint64_t> limit = readTextLimit(arguments);
  if (!limit) return result.error("bad_arguments", "Expected a text limit");
  const DWORD sequence = GetClipboardSequenceNumber();
  // The system offers CF_UNICODETEXT for CF_TEXT and CF_OEMTEXT too.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return result.success();

  std::optional<std::vector<std::uint8_t>> text;
  bool tooLarge = false;
  {
    OpenedClipboard clipboard(window);
    if (!clipboard.isOpen()) return result.error("Clipboard error", "Unable to open clipboard");
    // Unlike images, the app's own texts come back: it recognises them itself.
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* locked = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (locked) {
      // The text ends at its first NUL, or with its block. A text longer than
      // the limit is told without a look past limit + 1 units.
      const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
      const std::size_t scanned = std::size_t(std::min<std::uint64_t>(units, *limit + 1));
      const std::size_t length = std::size_t(std::find(locked, locked + scanned, L'\0') - locked);
      // Every UTF-16 unit takes at least one UTF-8 byte.
      std::optional<std::uint64_t> size;
      if (length <= *limit) size = utf8Length(locked, length);
      tooLarge = length > *limit || (size && *size > *limit);
      try {
        if (size && !tooLarge) text = toUtf8(locked, length, std::size_t(*size));
      } catch (...) {
        GlobalUnlock(data);
        throw;
      }
      GlobalUnlock(data);
    }
  }
  // Another program may have changed the clipboard between the look at its
  // formats and the open, or since the close: what was read may belong to
  // either content, and the app asks again.
  if (GetClipboardSequenceNumber() != sequence)
    return result.error("Clipboard error", "The clipboard changed while it was read");
  if (tooLarge) return answerTextTooLarge(result, *limit);
  if (!text) return result.success();
  result.success(codec::Value(std::move(*text)));
}

std::vector<std::uint8_t> readClipboardFormat(UINT format, bool asPng) {
  if (format == 0 || !IsClipboardFormatAvailable(format)) return {};
  HANDLE data = GetClipboardData(format);
  if (!data) return {};
  const SIZE_T size = GlobalSize(data);
  if (size == 0 || size > kClipboardImageLimit) return {};
  const auto* locked = static_cast<const std::uint8_t*>(GlobalLock(data));
  if (!locked) return {};
  std::vector<std::uint8_t> result;
  try {
    if (asPng) {
      const std::size_t length = pngEndOffset(locked, size);
      if (length != 0) result.assign(locked, locked + length);
    } else {
      result = dibToBmpFile(locked, size);
    }
  } catch (...) {
    GlobalUnlock(data);
    throw;
  }
  GlobalUnlock(data);
  return result;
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

void writeClipboardImage(HWND window, UINT pngFormat, const codec::Value& arguments,
                         codec::MethodResult& result) {
  const auto images = readWriteImageArguments(arguments);
  if (!images) return result.error("invalid_image", "Expected PNG and DIB image bytes");

  GlobalBlock dib(copyToMovableMemory(*images->dib));
  if (!dib.get())
    return result.error("clipboard_write_failed", "Could not allocate clipboard data");
  // Without memory for it the PNG is simply not offered.
  GlobalBlock png(copyToMovableMemory(*images->png));

  OpenedClipboard clipboard(window);
  if (!clipboard.isOpen() || !EmptyClipboard() || !SetClipboardData(CF_DIBV5, dib.get()))
    return result.error("clipboard_write_failed", "Could not write image to clipboard");
  dib.release();  // the clipboard owns it now
  if (pngFormat != 0 && png.get() && SetClipboardData(pngFormat, png.get())) png.release();
  result.success();
}

}  // namespace quillet::host
