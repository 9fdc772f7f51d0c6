// ImageLoad: how a screen gets the WebP bytes of an image clip's picture.
//
// A load yields the bytes, nothing (the clip has no image id, or the picture
// is neither cached nor has a cloud key), or fails (a download or the
// re-caching failed). The thumbnail and the preview take one as a parameter,
// so that tests can hand in their own; the app's loads go through a fresh
// ImageClipSyncService over the app's image stores (AppServices) for each
// call:
//
//   auto* picture = new ThumbnailPicture(
//       thumbnailLoad([services] { return services->imageSync(); }), 72, delegate);
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include "app/image/image_clip_sync_service.h"
#include "app/model/clip.h"
#include "core/task.h"

namespace quillet {

using ImageLoad = std::function<Task<std::optional<QByteArray>>(Clip clip)>;

// Makes the service a load goes through (one per load).
using ImageServiceFactory = std::function<ImageClipSyncService()>;

// ImageClipSyncService::loadThumbnail and loadOriginal through a service that
// `makeService` (which must be set) makes for that load.
ImageLoad thumbnailLoad(ImageServiceFactory makeService);
ImageLoad originalLoad(ImageServiceFactory makeService);

// How a load ended, its failure caught: for a scoped coroutine (scoped_task.h),
// which must not catch everything itself.
struct ImageLoadOutcome {
  std::optional<QByteArray> bytes;
  bool failed = false;
};
Task<ImageLoadOutcome> settle(Task<std::optional<QByteArray>> load);

}  // namespace quillet
