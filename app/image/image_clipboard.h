// ImageClipboard: clipboard images through the host's image channel.
//
// readImage asks the host for the clipboard image ("readImage": a PNG file, a
// BMP file the host built from a bitmap, or nothing), with the retries of
// readWindowsClipboard. writePng puts a PNG on the clipboard together with the
// device-independent bitmap that encodeDib builds from it in a background
// worker ("writeImage" with "png" and "dib").
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include "core/task.h"

namespace quillet {

class ImageClipboard {
 public:
  ImageClipboard() = delete;

  // The clipboard image, or nothing. Fails with the host's errors other than
  // "Clipboard error", and with TypeError when the host answers neither bytes
  // nor null.
  static Task<std::optional<QByteArray>> readImage(std::function<bool()> isCurrent);

  // Completes once the host has answered "writeImage". Fails with
  // FormatError("Expected valid PNG bytes") when png does not decode as a PNG
  // (the host is not called then), and with the host's ChannelError.
  static Task<void> writePng(QByteArray png);

  // The bitmap for the clipboard: a 124-byte version-5 header (32 bits per
  // pixel, BI_BITFIELDS, 11,811 pixels per metre, sRGB) and the pixels as
  // bottom-up rows of blue, green, red, straight alpha. The PNG decoder only;
  // the first frame of an animated PNG. Throws FormatError("Expected valid
  // PNG bytes"). Safe on any thread.
  static QByteArray encodeDib(const QByteArray& png);
};

}  // namespace quillet
