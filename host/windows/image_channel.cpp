#include "host/windows/image_channel.h"

#include <cstring>
#include <new>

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

}  // namespace

void OpenImageChannel(codec::BinaryMessenger* messenger, HWND window) {
  const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
  codec::MethodChannel(messenger, kImageChannel)
      .setMethodCallHandler([window, pngFormat](const codec::MethodCall& call,
                                                std::unique_ptr<codec::MethodResult> result) {
        HandleImageCall(window, pngFormat, call, *result);
      });
}

void HandleImageCall(HWND window, UINT pngFormat, const codec::MethodCall& call,
                     codec::MethodResult& result) {
  try {
    if (call.method == "readImage")
      ReadClipboardImage(window, pngFormat, result);
    else if (call.method == "writeImage")
      WriteClipboardImage(window, pngFormat, call.arguments, result);
    else
      result.notImplemented();
  } catch (const std::bad_alloc&) {
    // A copy that cannot be made must not bring the host down. A read has
    // no image to give; a write reports what failed.
    if (result.isAnswered()) return;
    if (call.method == "writeImage")
      result.error("clipboard_write_failed", "Could not allocate clipboard data");
    else
      result.success();
  }
}

void ReadClipboardImage(HWND window, UINT pngFormat, codec::MethodResult& result) {
  const bool hasPng = pngFormat != 0 && IsClipboardFormatAvailable(pngFormat);
  if (!hasPng && !IsClipboardFormatAvailable(CF_DIBV5) && !IsClipboardFormatAvailable(CF_DIB))
    return result.success();

  std::vector<std::uint8_t> bytes;
  {
    OpenedClipboard clipboard(window);
    if (!clipboard.isOpen()) return result.error("Clipboard error", "Unable to open clipboard");
    // The app's own copies are not news to it.
    if (GetClipboardOwner() != window) {
      bytes = ReadClipboardFormat(pngFormat, true);
      if (bytes.empty()) bytes = ReadClipboardFormat(CF_DIBV5, false);
      if (bytes.empty()) bytes = ReadClipboardFormat(CF_DIB, false);
    }
  }
  if (bytes.empty()) return result.success();
  result.success(codec::Value(std::move(bytes)));
}

std::vector<std::uint8_t> ReadClipboardFormat(UINT format, bool asPng) {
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
      const std::size_t length = PngEndOffset(locked, size);
      if (length != 0) result.assign(locked, locked + length);
    } else {
      result = DibToBmpFile(locked, size);
    }
  } catch (...) {
    GlobalUnlock(data);
    throw;
  }
  GlobalUnlock(data);
  return result;
}

HGLOBAL CopyToMovableMemory(const std::vector<std::uint8_t>& bytes) {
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

void WriteClipboardImage(HWND window, UINT pngFormat, const codec::Value& arguments,
                         codec::MethodResult& result) {
  const auto images = ReadWriteImageArguments(arguments);
  if (!images) return result.error("invalid_image", "Expected PNG and DIB image bytes");

  GlobalBlock dib(CopyToMovableMemory(*images->dib));
  if (!dib.get()) return result.error("clipboard_write_failed", "Could not allocate clipboard data");
  // Without memory for it the PNG is simply not offered.
  GlobalBlock png(CopyToMovableMemory(*images->png));

  OpenedClipboard clipboard(window);
  if (!clipboard.isOpen() || !EmptyClipboard() || !SetClipboardData(CF_DIBV5, dib.get()))
    return result.error("clipboard_write_failed", "Could not write image to clipboard");
  dib.release();  // the clipboard owns it now
  if (pngFormat != 0 && png.get() && SetClipboardData(pngFormat, png.get())) png.release();
  result.success();
}

}  // namespace quillet::host
