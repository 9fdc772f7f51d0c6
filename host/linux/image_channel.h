// The host's clipboard channel "com.vessant.orrel.quillet.windows.image".
//
//   "readImage"  (arguments ignored) -> the clipboard image as a PNG file
//                (image/png, cut after its IEND chunk) or a BMP file
//                (image/bmp, through the bitmap rules), or null: no image, an
//                unusable one (over 50 MiB, malformed), one the owner does
//                not give (it answered its TARGETS but takes no notice of
//                the request for the image), or one this program put there.
//   "readText"   {"limit": integer} -> the clipboard text as its UTF-8 bytes
//                (a byte array), or null when the owner offers no text.
//                Asked only of an owner whose TARGETS offer a text
//                (UTF8_STRING, text/plain;charset=utf-8, STRING as Latin-1,
//                text/plain, then TEXT and COMPOUND_TEXT, converted by the
//                type the owner answers with as Xlib converts it); a text
//                this program put there comes from its own clipboard.
//                Error "text_too_large" / "The clipboard text is larger
//                than <limit> bytes" when it is, told by the owner's size
//                claim before the text is read whenever the owner makes
//                one.
//   "writeImage" {"png": bytes, "dib": bytes} -> null once the program owns
//                the clipboard offering image/png (the PNG unchanged),
//                image/x-dib (the bitmap unchanged) and, when the bitmap rules
//                accept its header, image/bmp (the bitmap with a file
//                header). Errors "invalid_image" / "Expected PNG and DIB
//                image bytes", "clipboard_write_failed" / "Could not
//                allocate clipboard data" or "Could not write image to
//                clipboard".
//
// Both reads answer "Clipboard error" / "Unable to open clipboard" when the
// owner does not answer in time (its TARGETS, a text, a transfer it began),
// and "Clipboard error" / "The clipboard changed while it was read" when
// another owner took the clipboard during the read (what was read may mix
// the two owners' answers); the app retries on that code. They run on a
// thread of their own (selection_worker.h), one after another, and are
// answered later on the event loop, which they never hold: an image read
// takes at most 5 s in all, a text read 60 s, and either gives up sooner on
// an owner that stays silent for 1.5 s or on a new owner. "writeImage" is
// answered before the handler returns.
#pragma once

#include <memory>

#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_channel.h"

namespace quillet::host {

class SelectionWorker;

inline constexpr const char* kImageChannel = "com.vessant.orrel.quillet.windows.image";

class ImageChannel {
 public:
  explicit ImageChannel(codec::BinaryMessenger* messenger);
  ~ImageChannel();

  void handle(const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result);

 private:
  void readImage(std::unique_ptr<codec::MethodResult> result);
  void readText(const codec::Value& arguments, std::unique_ptr<codec::MethodResult> result);
  void writeImage(const codec::Value& arguments, codec::MethodResult& result);

  codec::MethodChannel channel_;
  std::unique_ptr<SelectionWorker> worker_;
};

}  // namespace quillet::host
