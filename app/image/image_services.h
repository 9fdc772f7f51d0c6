// ImageServices: the two shared image stores of the process and the service
// over them. Both stores are made at their first use and kept for the process.
#pragma once

#include "app/image/firebase_image_storage.h"
#include "app/image/image_clip_sync_service.h"
#include "app/image/image_local_cache.h"

namespace quillet {

class ImageServices {
 public:
  // The cloud image storage over the default cloud app's storage.
  static const FirebaseImageStorage& storage();
  // The local image cache.
  static const ImageLocalCache& cache();
  // A new service over the two, with a new processor, at every call.
  static ImageClipSyncService sync();
};

}  // namespace quillet
