// Taking in clipboard changes: a new image or text becomes a clip at the top
// of the list, and the host plays its copy feedback.
//
// Every change starts a run at once. A run checks the change counter after
// the image read and after the text read; a run that a newer change has
// overtaken ends there, so of a burst of changes only the newest is stored.
// Past its last check a run is not stopped any more.
#include <QAnyStringView>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEvent>
#include <QPointer>

#include <chrono>

#include "app/image/image_clipboard.h"
#include "app/l10n/app_localizations.h"
#include "app/platform/clipboard_text.h"
#include "app/platform/method_channel.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/support/snack_bar_host.h"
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
std::optional<Clip> textClipOf(QByteArray bytes, const SelfCopiedText* selfCopied,
                               std::optional<qint64> folderId, qint64 timestamp) {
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

constexpr std::chrono::seconds kSaveFailureShown(4);

// Shows a notice of a clip that could not be stored at the bottom of the
// page's window: at once when the pop-up is shown, else when it is shown
// next, so that the user sees it when they look for the clip. One notice
// waits at a time.
class SaveFailureNotice : public QObject {
 public:
  static void show(QWidget* page, const QString& text) {
    if (!page) return;
    QWidget* window = page->window();
    if (window->isVisible()) {
      SnackBarHost::of(page)->showSnackBar(text, kSaveFailureShown);
      return;
    }
    if (window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
    window->installEventFilter(new SaveFailureNotice(page, text, window));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      if (page_) SnackBarHost::of(page_)->showSnackBar(text_, kSaveFailureShown);
      deleteLater();
    }
    return false;
  }

 private:
  SaveFailureNotice(QWidget* page, QString text, QWidget* window)
      : QObject(window), page_(page), text_(std::move(text)) {
    setObjectName(kName);
  }
  static inline const QString kName = QStringLiteral("saveFailureNotice");
  QPointer<QWidget> page_;
  QString text_;
};

}  // namespace

void ClipListPageState::reportSaveFailure() {
  SaveFailureNotice::show(page_, texts().clipSaveFailed());
}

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
    const ImageIntake intake = co_await storeClipboardImage(services_->imageSync(), *clipRepo,
                                                            selectedFolderId, std::move(*image));
    if (intake == ImageIntake::failed && self) self->reportSaveFailure();
    // A screen that has gone meanwhile plays no feedback.
    if (intake != ImageIntake::stored || !self || !self->isMounted()) co_return;
    try {
      co_await self->playClipboardFeedback();
    } catch (...) {
      appLogger().error(QStringLiteral("Failed to process clipboard image: ") +
                        errorWithTrace(std::current_exception()));
    }
    co_return;
  }

  std::optional<QByteArray> utf8;
  try {
    utf8 = co_await readClipboardText(isCurrentRun, ClipDao::kMaxTextContentBytes);
  } catch (const ClipboardTextTooLarge& error) {
    // More than the store can hold: refused before it was read.
    appLogger().error(QStringLiteral("Failed to store clipboard text: ") + error.message());
    if (self && self->isCurrent(generation)) self->reportSaveFailure();
    co_return;
  }
  if (!isCurrentRun()) co_return;
  const std::shared_ptr<const SelfCopiedText> selfCopied = std::exchange(lastSelfCopied, nullptr);
  appLogger().debug([&]() -> QString {
    return QStringLiteral("new clipboard data: ") +
           (utf8 ? textForLog(QByteArrayView(*utf8)) : QString());
  });
  if (!utf8 || utf8->isEmpty()) co_return;
  // Past the last check: the text is stored even if the screen goes.
  ClipReop repo = *clipRepo;
  // Compared with the app's own copy, digested and made a clip on a worker:
  // a large text takes a while, and its bytes go straight into the clip.
  std::optional<Clip> newClip =
      co_await runInBackground([bytes = std::move(*utf8), selfCopied, folderId = selectedFolderId,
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
    co_await repo.insert(clip);
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to store clipboard text: ") +
                      errorWithTrace(std::current_exception()));
    if (self) self->reportSaveFailure();
    co_return;
  }
  if (!self || !self->isMounted()) co_return;
  co_await self->playClipboardFeedback();
}

// Prepares, caches and stores one clipboard image, and tells how that went.
// Takes everything by value: it runs to its end when the screen has gone
// meanwhile. Logs its failure.
Task<ClipListPageState::ImageIntake> ClipListPageState::storeClipboardImage(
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
