// Taking in clipboard changes: a new image or text becomes a clip at the top
// of the list, and the host plays its copy feedback.
//
// Every change starts a run at once. A run checks the change counter after
// the image read and after the text read; a run that a newer change has
// overtaken ends there, so of a burst of changes only the newest is stored.
// Past its last check a run is not stopped any more.
#include <QDateTime>

#include "app/image/image_clipboard.h"
#include "app/platform/clipboard_text.h"
#include "app/platform/method_channel.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/util/logger.h"
#include "app/util/md5.h"
#include "app/util/preferences.h"

namespace quillet {

namespace {

const QString kImageContentPrefix = QStringLiteral("image:");

qint64 nowMilliseconds() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

void ClipListPageState::onClipboardChanged() {
  detach(takeInClipboardChange(++changeGeneration));
}

Task<void> ClipListPageState::takeInClipboardChange(qint64 generation) {
  QPointer<ClipListPageState> self(this);
  const auto isCurrentRun = [self, generation] { return self && self->isCurrent(generation); };

  std::optional<QByteArray> image;
  try {
    image = co_await ImageClipboard::readImage(isCurrentRun);
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to read clipboard image: ") +
                      errorWithTrace(std::current_exception()));
  }
  if (!isCurrentRun()) co_return;

  if (image && !image->isEmpty()) {
    // Past the last check: the image is stored even if the screen goes.
    const bool stored =
        co_await storeClipboardImage(services_->imageSync(), *clipRepo, selectedFolderId,
                                    std::move(*image));
    // A screen that has gone meanwhile plays no feedback.
    if (!stored || !self || !self->isMounted()) co_return;
    try {
      co_await self->playClipboardFeedback();
    } catch (...) {
      appLogger().error(QStringLiteral("Failed to process clipboard image: ") +
                        errorWithTrace(std::current_exception()));
    }
    co_return;
  }

  const std::optional<QByteArray> utf8 =
      co_await readClipboardText(isCurrentRun, ClipDao::kMaxTextContentBytes);
  if (!isCurrentRun()) co_return;
  std::optional<QString> text;
  if (utf8) text = QString::fromUtf8(*utf8);
  const std::shared_ptr<const SelfCopiedText> selfCopied = std::exchange(lastSelfCopied, nullptr);
  appLogger().debug(QStringLiteral("new clipboard data: ") + text.value_or(QString()));
  if (!text || text->isEmpty()) co_return;
  if (selfCopied && selfCopied->text == *text) {
    appLogger().debug(QStringLiteral("skip the app's own copy"));
    co_return;
  }
  const Clip clip({.content = *text,
                   .favourite = false,
                   .priority = 10,
                   .state = 0,
                   .timestamp = nowMilliseconds(),
                   .folderId = selectedFolderId,
                   .contentHash = generateMd5(*text),
                   .payloadType = Clip::kPayloadText});
  appLogger().debug(QStringLiteral("insert into local db, clip=") + clip.toString());
  detach(clipRepo->insert(clip));
  co_await playClipboardFeedback();
}

// Prepares, caches and stores one clipboard image, and tells whether it was
// stored. Takes everything by value: it runs to its end when the screen has
// gone meanwhile. Logs its failure and yields false.
Task<bool> ClipListPageState::storeClipboardImage(ImageClipSyncService images,
                                                  ClipReop clipRepo,
                                                  std::optional<qint64> folderId,
                                                  QByteArray bytes) {
  try {
    // On the event loop, as the rest of the app expects nothing to run while
    // a clipboard image is prepared; prepare() spreads its work over threads.
    PreparedClipboardImage prepared = images.prepare(bytes);
    bytes = QByteArray();
    const std::optional<Clip> legacy =
        co_await clipRepo.getByContent(kImageContentPrefix + prepared.legacyHash());
    // A new image clip and a refreshed older one take the same fields from
    // the prepared image; the older one keeps its content, title, tags, pin
    // and cloud keys.
    const Clip::Changes imageFields{
        .state = 0,
        .timestamp = nowMilliseconds(),
        .folderId = Update<qint64>(folderId),
        .contentHash = prepared.imageId(),
        .payloadType = Clip::kPayloadImage,
        .imageId = prepared.imageId(),
        .imageWidth = prepared.width(),
        .imageHeight = prepared.height(),
        .imageByteSize = qint64(prepared.imageWebp().size()),
        .imageThumbnailByteSize = qint64(prepared.thumbnailWebp().size()),
    };
    if (legacy && !legacy->safeBox()) {
      appLogger().debug(QStringLiteral("reuse legacy SHA-256 image clip, imageId=") +
                        legacy->imageId().value_or(QStringLiteral("null")));
      co_await images.cachePrepared(prepared);
      co_await clipRepo.update(legacy->copyWith(imageFields));
      co_return true;
    }
    co_await images.cachePrepared(prepared);
    const Clip clip = Clip({.content = QString(kImageContentPrefix + prepared.imageId()),
                            .favourite = false,
                            .priority = 10})
                          .copyWith(imageFields);
    appLogger().debug(QStringLiteral("insert image clip into local db, clip=") + clip.toString());
    co_await clipRepo.insert(clip);
    co_return true;
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to process clipboard image: ") +
                      errorWithTrace(std::current_exception()));
  }
  co_return false;
}

Task<void> ClipListPageState::playClipboardFeedback() {
  if (!preferences) preferences = services_->preferences;
  preferences->reload();
  if (preferences->getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing))
    detach(ChannelMessanger::sendMessage(QStringLiteral("sound")));
  if (preferences->getBool(prefkeyAnimationEffects, prefkeyAnimationEffectsWhenMissing))
    detach(ChannelMessanger::sendMessage(QStringLiteral("rotate")));
  co_return;
}

}  // namespace quillet
