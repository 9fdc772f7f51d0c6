/*
 * Hands out one process-wide image storage and one local cache, each a function-local static built
 * on its first call, and builds a new sync service over them on every call.
 */
#include "app/image/image_services.h"

namespace quillet {

const FirebaseImageStorage& ImageServices::storage() {
  static const FirebaseImageStorage instance{};
  return instance;
}

const ImageLocalCache& ImageServices::cache() {
  static const ImageLocalCache instance{};
  return instance;
}

ImageClipSyncService ImageServices::sync() {
  return ImageClipSyncService(storage(), cache(), ImageProcessor());
}

}  // namespace quillet
