/*
 * Builds the plug-in clients over the one messenger given, leaves every other member for its
 * builder to set, and makes a new image service at each imageSync() call.
 */
#include "app/services/app_services.h"

#include "app/image/image_processor.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"

namespace quillet {

AppServices::AppServices(codec::BinaryMessenger* messenger)
    : messenger(messenger),
      clipboardWatcher(messenger),
      hotKeys(messenger),
      textClipboard(messenger),
      urlLauncher(messenger) {}

AppServices::~AppServices() = default;

ImageClipSyncService AppServices::imageSync() const {
  return ImageClipSyncService(imageStorage, imageCache, ImageProcessor());
}

}  // namespace quillet
