// The host's clipboard image channel "com.vessant.orrel.quillet.windows.image".
//
//   "readImage"  (arguments ignored) -> the clipboard image as a PNG file
//                (image/png, cut after its IEND chunk) or a BMP file
//                (image/bmp, through the bitmap rules), or null: no image, an
//                unusable one (over 50 MiB, malformed), or one this program
//                put there. Error "Clipboard error" / "Unable to open
//                clipboard" when the owner does not answer in time; the app
//                retries on it.
//   "writeImage" {"png": bytes, "dib": bytes} -> null once the program owns
//                the clipboard offering image/png (the PNG unchanged),
//                image/x-dib (the bitmap unchanged) and, when the bitmap rules
//                accept its header, image/bmp (the bitmap with a file
//                header). Errors "invalid_image" / "Expected PNG and DIB
//                image bytes", "clipboard_write_failed" / "Could not
//                allocate clipboard data" or "Could not write image to
//                clipboard".
//
// Every call is answered before the handler returns; a read blocks the main
// thread for at most 5 s in all, and gives up sooner on an owner that stays
// silent for 1.5 s.
#pragma once

#include <memory>

#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_channel.h"

namespace quillet::host {

class X11SelectionReader;

inline constexpr const char* kImageChannel = "com.vessant.orrel.quillet.windows.image";

class ImageChannel {
 public:
  explicit ImageChannel(codec::BinaryMessenger* messenger);
  ~ImageChannel();

  void handle(const codec::MethodCall& call, codec::MethodResult& result);

 private:
  void readImage(codec::MethodResult& result);
  void writeImage(const codec::Value& arguments, codec::MethodResult& result);

  codec::MethodChannel channel_;
  std::unique_ptr<X11SelectionReader> reader_;
};

}  // namespace quillet::host
