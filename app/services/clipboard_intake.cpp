// Taking in clipboard changes: the runs, the storing of a text or an image,
// and the copy feedback.
#include "app/services/clipboard_intake.h"

#include <QAnyStringView>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>

#include <utility>

#include "app/image/image_clipboard.h"
#include "app/platform/clipboard_text.h"
#include "app/platform/method_channel.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

const QString kImageContentPrefix = QStringLiteral("image:");

qint64 nowMilliseconds() {
  return QDateTime::currentMSecsSinceEpoch();
}

// The new text clip of the clipboard's UTF-8 bytes, or nothing when they are
// the app's own copy. Bytes that are not valid UTF-8 are kept as the clip
// keeps them (each bad sequence as U+FFFD), and the hash is of those.
std::optional<Clip> textClipOf(ReplyBytes text, const SelfCopiedText* selfCopied,
                               std::optional<qint64> folderId, qint64 timestamp) {
  // Read where the host's reply holds them: the clip copies them into its
  // own block, and the reply goes with this call.
  QByteArray bytes = QByteArray::fromRawData(text.bytes().data(), text.size());
  if (!bytes.isValidUtf8()) bytes = QString::fromUtf8(bytes).toUtf8();
  if (selfCopied &&
      QAnyStringView::equal(QUtf8StringView(bytes.constData(), bytes.size()), selfCopied->text))
    return std::nullopt;
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
  return Clip({.content = Clip::Text::fromUtf8(std::move(bytes)),
               .favourite = false,
               .priority = 10,
               .state = 0,
               .timestamp = timestamp,
               .folderId = folderId,
               .contentHash = hash,
               .payloadType = Clip::kPayloadText});
}

}  // namespace

ClipboardIntake::ClipboardIntake(std::shared_ptr<AppServices> services, Screen& screen)
    : services_(std::move(services)), screen_(screen) {}

void ClipboardIntake::onClipboardChanged() {
  if (services_->intakeRuns->quitBegun) return;
  detach(takeInClipboardChange(++changeGeneration));
}

void ClipboardIntake::finishRunsForQuit(AppServices& services) {
  // Two turns: a clipboard notification still queued for the watcher
  // plug-in reaches it in the first, and its report reaches the app's
  // watcher in the second.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  services.intakeRuns->quitBegun = true;
  while (services.intakeRuns->running > 0)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool ClipboardIntake::isCurrent(qint64 generation) const {
  return screen_.isShown() && changeGeneration == generation;
}

Task<void> ClipboardIntake::takeInClipboardChange(qint64 generation) {
  // Counted until the run ends or is destroyed.
  const std::shared_ptr<AppServices::IntakeRuns> runs = services_->intakeRuns;
  ++runs->running;
  const auto counted = qScopeGuard([runs] { --runs->running; });
  QPointer<ClipboardIntake> self(this);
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
    const ImageIntake intake =
        co_await storeClipboardImage(services_->imageSync(), ClipReop(services_->database),
                                     screen_.folderForNewClips(), std::move(*image));
    if (intake == ImageIntake::failed && self) self->screen_.reportSaveFailure();
    // A screen that has gone meanwhile plays no feedback.
    if (intake != ImageIntake::stored || !self || !self->screen_.isShown()) co_return;
    try {
      co_await self->playClipboardFeedback();
    } catch (...) {
      appLogger().error(QStringLiteral("Failed to process clipboard image: ") +
                        errorWithTrace(std::current_exception()));
    }
    co_return;
  }

  std::optional<ReplyBytes> utf8;
  try {
    utf8 = co_await readClipboardText(isCurrentRun, ClipDao::kMaxTextContentBytes);
  } catch (const ClipboardTextTooLarge& error) {
    // More than the store can hold: refused before it was read.
    appLogger().error(QStringLiteral("Failed to store clipboard text: ") + error.message());
    if (self && self->isCurrent(generation)) self->screen_.reportSaveFailure();
    co_return;
  }
  if (!isCurrentRun()) co_return;
  const std::shared_ptr<const SelfCopiedText> selfCopied = std::exchange(lastSelfCopied, nullptr);
  appLogger().debug([&]() -> QString {
    return QStringLiteral("new clipboard data: ") + (utf8 ? textForLog(utf8->bytes()) : QString());
  });
  if (!utf8 || utf8->isEmpty()) co_return;
  // Past the last check: the text is stored even if the screen goes.
  ClipReop store(services_->database);
  // Compared with the app's own copy, digested and made a clip on a worker:
  // a large text takes a while, and its bytes go straight into the clip.
  std::optional<Clip> newClip = co_await runInBackground(
      [bytes = std::move(*utf8), selfCopied, folderId = screen_.folderForNewClips(),
       timestamp = nowMilliseconds()]() mutable -> std::optional<Clip> {
        return textClipOf(std::move(bytes), selfCopied.get(), folderId, timestamp);
      });
  utf8.reset();
  if (!newClip) {
    appLogger().debug(QStringLiteral("skip the app's own copy"));
    co_return;
  }
  const Clip& clip = *newClip;
  appLogger().debug(
      [&]() -> QString { return QStringLiteral("insert into local db, clip=") + clip.toString(); });
  // The feedback is played only for a clip that was stored.
  try {
    co_await store.insert(clip);
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to store clipboard text: ") +
                      errorWithTrace(std::current_exception()));
    if (self) self->screen_.reportSaveFailure();
    co_return;
  }
  if (!self || !self->screen_.isShown()) co_return;
  co_await self->playClipboardFeedback();
}

// Prepares, caches and stores one clipboard image, and tells how that went.
// Takes everything by value: it runs to its end when the screen has gone
// meanwhile. Logs its failure.
Task<ClipboardIntake::ImageIntake> ClipboardIntake::storeClipboardImage(
    ImageClipSyncService images, ClipReop clipRepo, std::optional<qint64> folderId,
    QByteArray bytes) {
  const auto failed = [](ImageIntake intake) {
    appLogger().error(QStringLiteral("Failed to process clipboard image: ") +
                      errorWithTrace(std::current_exception()));
    return intake;
  };
  std::optional<PreparedClipboardImage> preparedImage;
  try {
    // On a worker: the window stays responsive while it is decoded.
    preparedImage.emplace(co_await images.prepareInBackground(std::move(bytes)));
  } catch (...) {
    // Too large, not an image, or too large once compressed: dropped.
    co_return failed(ImageIntake::dropped);
  }
  const PreparedClipboardImage& prepared = *preparedImage;
  // From here on a failure is one of the store.
  try {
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
      co_return ImageIntake::stored;
    }
    co_await images.cachePrepared(prepared);
    const Clip clip = Clip({.content = QString(kImageContentPrefix + prepared.imageId()),
                            .favourite = false,
                            .priority = 10})
                          .copyWith(imageFields);
    appLogger().debug([&]() -> QString {
      return QStringLiteral("insert image clip into local db, clip=") + clip.toString();
    });
    co_await clipRepo.insert(clip);
    co_return ImageIntake::stored;
  } catch (...) {
    co_return failed(ImageIntake::failed);
  }
}

Task<void> ClipboardIntake::playClipboardFeedback() {
  Preferences* preferences = services_->preferences;
  preferences->reload();
  if (preferences->getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing))
    detach(ChannelMessanger::sendMessage(QStringLiteral("sound")));
  if (preferences->getBool(prefkeyAnimationEffects, prefkeyAnimationEffectsWhenMissing))
    detach(ChannelMessanger::sendMessage(QStringLiteral("rotate")));
  co_return;
}

}  // namespace quillet
