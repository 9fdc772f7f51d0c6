// The clipboard image channel "com.vessant.orrel.quillet.windows.image".
//
//   "readImage"  (arguments ignored) -> the clipboard image as a PNG file
//                (the registered format "PNG", cut after its IEND chunk) or a
//                BMP file built from CF_DIBV5 or CF_DIB, or null: no image, an
//                unusable one (empty, over 50 MiB, malformed), or one that the
//                pop-up window itself put there. "Clipboard error" / "Unable
//                to open clipboard" when an image is on the clipboard but the
//                clipboard cannot be opened, and "Clipboard error" when its
//                owner renders no image (in time); the app retries on it.
//   "readText"   {"limit": integer} -> the CF_UNICODETEXT text up to its
//                first NUL as UTF-8 bytes (a byte array; an unpaired
//                surrogate becomes U+FFFD), or null when the clipboard holds
//                no text. The pop-up window's own texts come back too. Error
//                "text_too_large" / "The clipboard text is larger than
//                <limit> bytes" when it is, told from its UTF-8 length before
//                it is converted; "bad_arguments" / "Expected a text limit"
//                when the limit is missing or negative; "Clipboard error" /
//                "Unable to open clipboard" when a text is on the clipboard
//                but it cannot be opened, "Clipboard error" / "The clipboard
//                changed while it was read" when its sequence number moved
//                during the read, and "Clipboard error" when its owner renders
//                no text (in time). The app retries on that code.
//   "writeImage" {"png": bytes, "dib": bytes} -> null once the bitmap is on
//                the clipboard as CF_DIBV5 (the PNG is added as "PNG" when the
//                system takes it). Errors "invalid_image" / "Expected PNG and
//                DIB image bytes", "clipboard_write_failed" / "Could not
//                allocate clipboard data" or "Could not write image to
//                clipboard".
//
// The clipboard is read and written on a thread of its own
// (clipboard_worker.h), in the order of the calls, so that an owner that
// never renders its data holds neither the window's thread nor, past the
// call's deadline, the clipboard. Such an owner, a failed lock of the data and
// a failed allocation are answered "Clipboard error" (a read) or
// "clipboard_write_failed" (a write); the app retries a read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_channel.h"
#include "host/windows/clipboard_worker.h"

namespace quillet::host {

inline constexpr const char* kImageChannel = "com.vessant.orrel.quillet.windows.image";

// Opens the channel on messenger for the pop-up window, registering the
// clipboard format "PNG" (when that fails, PNG is neither read nor written).
// The handler stays with the messenger for the life of the engine.
void openImageChannel(codec::BinaryMessenger* messenger, HWND window);

// The reads as the worker runs them, each giving its reply message. window is
// the pop-up window, the clipboard's owner after a write, whose own images are
// not read back.
codec::Bytes readClipboardImage(ClipboardWorker::Session& session, HWND window, UINT pngFormat);
codec::Bytes readClipboardText(ClipboardWorker::Session& session, std::uint64_t limit);

// A movable global memory block holding a copy of bytes, or null when it
// cannot be allocated or locked. The caller frees it with GlobalFree unless
// the clipboard took it.
HGLOBAL copyToMovableMemory(const std::vector<std::uint8_t>& bytes);

}  // namespace quillet::host
