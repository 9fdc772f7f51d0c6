#include "app/image/image_load.h"

#include <utility>

namespace quillet {

namespace {

enum class Variant { kThumbnail, kOriginal };

// A coroutine of its own rather than a coroutine lambda: a lambda's captures
// die with the std::function, while the load may outlive it.
Task<std::optional<QByteArray>> load(ImageServiceFactory makeService, Variant variant, Clip clip) {
  // The service lives in this frame: its operations are member coroutines
  // that refer to it until they end.
  const ImageClipSyncService service = makeService();
  if (variant == Variant::kThumbnail) co_return co_await service.loadThumbnail(std::move(clip));
  co_return co_await service.loadOriginal(std::move(clip));
}

ImageLoad loadThrough(ImageServiceFactory makeService, Variant variant) {
  Q_ASSERT(makeService);
  return [makeService = std::move(makeService), variant](Clip clip) {
    return load(makeService, variant, std::move(clip));
  };
}

}  // namespace

ImageLoad thumbnailLoad(ImageServiceFactory makeService) {
  return loadThrough(std::move(makeService), Variant::kThumbnail);
}

ImageLoad originalLoad(ImageServiceFactory makeService) {
  return loadThrough(std::move(makeService), Variant::kOriginal);
}

Task<ImageLoadOutcome> settle(Task<std::optional<QByteArray>> load) {
  try {
    co_return ImageLoadOutcome{co_await std::move(load), false};
  } catch (...) {
    co_return ImageLoadOutcome{std::nullopt, true};
  }
}

}  // namespace quillet
