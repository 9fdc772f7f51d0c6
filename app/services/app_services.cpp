#include "app/services/app_services.h"

#include "app/image/image_processor.h"

namespace quillet {

AppServices::AppServices(codec::BinaryMessenger* messenger)
    : messenger(messenger),
      clipboardWatcher(messenger),
      hotKeys(messenger),
      textClipboard(messenger),
      urlLauncher(messenger) {}

ImageClipSyncService AppServices::imageSync() const {
  return ImageClipSyncService(imageStorage, imageCache, ImageProcessor());
}

}  // namespace quillet
