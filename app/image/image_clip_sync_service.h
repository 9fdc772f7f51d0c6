// ImageClipSyncService: what the rest of the app does with the images of
// image clips. It joins the processor, the local cache and the cloud storage
// and keeps no state of its own, so callers make one whenever they need it
// (AppServices::imageSync(), or by hand over a storage and a cache).
//
// Reads try the local cache first; the cloud is asked only on a miss, and what
// it gives is cached for the next time. Nothing here catches or logs a
// failure: FormatError from the processor, StateError with the texts below,
// FileSystemError from the cache and CloudError from the cloud all reach the
// caller.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "app/image/firebase_image_storage.h"
#include "app/image/image_local_cache.h"
#include "app/image/image_processor.h"
#include "app/model/clip.h"
#include "core/task.h"

namespace quillet {

class ImageClipSyncService {
 public:
  ImageClipSyncService(FirebaseImageStorage storage, ImageLocalCache cache,
                       ImageProcessor processor)
      : storage_(storage), cache_(cache), processor_(processor) {}

  const FirebaseImageStorage& storage() const { return storage_; }
  const ImageLocalCache& cache() const { return cache_; }
  const ImageProcessor& processor() const { return processor_; }

  // ImageProcessor::prepare, in the caller's turn.
  PreparedClipboardImage prepare(const QByteArray& bytes) const;
  // The same on a worker thread, while the event loop goes on: a large or
  // hostile image (a small file that claims tens of thousands of pixels a
  // side) takes seconds to decode.
  Task<PreparedClipboardImage> prepareInBackground(QByteArray bytes) const;

  // Saves the full-size image, then the thumbnail, into the local cache.
  Task<void> cachePrepared(PreparedClipboardImage prepared) const;

  // The thumbnail or the full-size WebP of an image clip: from the cache, else
  // downloaded from the clip's cloud key and cached; nothing when the clip has
  // no image id, or misses the cache and has no key.
  Task<std::optional<QByteArray>> loadThumbnail(Clip clip) const;
  Task<std::optional<QByteArray>> loadOriginal(Clip clip) const;

  // The clip itself when it is no image or has both cloud keys; else uploads
  // the cached full-size image, then the thumbnail, and yields a copy with
  // both keys and byte sizes. Fails with StateError
  // "Image clip is missing imageId" or "Local <variant> for image <id> is
  // missing" (before any upload).
  Task<Clip> ensureUploaded(Clip clip, QString uid) const;

  // A PNG of the clip's full-size image, for the clipboard. Fails with
  // StateError "Image data is unavailable" when it cannot be loaded.
  Task<QByteArray> copyablePng(Clip clip) const;

  // FirebaseImageStorage::deleteOwnerContent.
  Task<void> deleteOwnerContent(QString uid) const;

 private:
  FirebaseImageStorage storage_;
  ImageLocalCache cache_;
  ImageProcessor processor_;
};

}  // namespace quillet
