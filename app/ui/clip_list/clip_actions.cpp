// The state's operations on clips and the main menu's choices: copying
// clips back, links, opening a clip (its edit page or the image preview) and
// acting on a choice of the main menu. The menus and dialogs themselves are
// widget classes of their own (clip_context_menu.h, search_bar.h).
#include <QUrl>

#include "app/image/image_clipboard.h"
#include "app/image/image_load.h"
#include "app/platform/engine_binding.h"
#include "app/platform/method_channel.h"
#include "app/plugins/text_clipboard.h"
#include "app/plugins/url_launcher.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/image/image_preview_dialog.h"
#include "app/ui/support/navigator.h"
#include "app/util/logger.h"

namespace quillet {

Task<void> ClipListPageState::copy(Clip clip, int index) {
  QPointer<ClipListPageState> self(this);
  if (clip.isImage()) {
    try {
      const QByteArray png = co_await services_->imageSync().copyablePng(clip);
      co_await ImageClipboard::writePng(png);
    } catch (...) {
      appLogger().error(QStringLiteral("Failed to copy image clip: ") +
                        errorWithTrace(std::current_exception()));
      co_return;
    }
    if (self && self->mounted_) self->markCopied(clip, index);
    co_return;
  }
  const std::optional<QString> content = clip.content();
  if (!content || content->isEmpty()) co_return;
  // Recorded before the write, so that the clipboard change the write causes
  // is recognised by the intake and not stored again.
  const auto record = std::make_shared<const SelfCopiedText>(SelfCopiedText{*content});
  lastSelfCopied = record;
  try {
    co_await services_->textClipboard.setText(*content);
  } catch (...) {
    if (self && self->lastSelfCopied == record) self->lastSelfCopied = nullptr;
    throw;
  }
  appLogger().debug(QStringLiteral("copied"));
  if (self && self->mounted_) self->markCopied(clip, index);
}

void ClipListPageState::markCopied(const Clip& clip, int startRow) {
  copiedIndex = shownRowOf ? shownRowOf(clip) : startRow;
  Q_EMIT changed();
}

void ClipListPageState::editClip(Clip clip) {
  Navigator* navigator = Navigator::of(page_);
  if (navigator == nullptr || !clipPageFactory) return;
  navigator->push(QStringLiteral("clip_edit"), clipPageFactory(std::move(clip)));
}

Task<void> ClipListPageState::openUrl(QString link) {
  const QUrl url(link, QUrl::TolerantMode);
  if (!url.isValid()) {
    appLogger().warning(
        [&]() -> QString { return QStringLiteral("invalid url: ") + textForLog(link); });
    co_return;
  }
  try {
    if (co_await services_->urlLauncher.launchUrl(url)) {
      detach(ChannelMessanger::sendMessage(QStringLiteral("dismiss")));
    } else {
      appLogger().warning(QStringLiteral("failed to launch url: ") + link);
    }
  } catch (...) {
    appLogger().error(QStringLiteral("open url error: ") + describeError(std::current_exception()));
  }
}

void ClipListPageState::handleClipTap(Clip clip, int index) {
  if (openDetailOnTap)
    openClipDetail(std::move(clip));
  else
    detach(copy(std::move(clip), index));
}

void ClipListPageState::openClipDetail(Clip clip) {
  if (clip.isImage())
    showImagePreview(std::move(clip));
  else
    editClip(std::move(clip));
}

void ClipListPageState::showImagePreview(Clip clip) {
  // The dialog opens over the page's window; without a page there is none.
  if (page_ == nullptr) return;
  showImagePreviewDialog(page_, originalLoad(imageServices()), std::move(clip));
}

void ClipListPageState::onMenuAction(MenuAction action) {
  switch (action) {
    case MenuAction::setting:
      if (Navigator* navigator = Navigator::of(page_))
        navigator->pushNamed(QStringLiteral("setting"));
      break;
    case MenuAction::clear:
      clearAll();
      break;
    case MenuAction::quit:
      if (engine::EngineContext* engine = boundEngine())
        engine->requestAppExit(0);
      else
        appLogger().warning(QStringLiteral("quit: no engine to ask"));
      break;
  }
}

}  // namespace quillet
