#include "app/platform/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/platform/windows_clipboard.h"

namespace quillet {

namespace {

Task<std::optional<QString>> readTextOnce() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!data || !data->hasText()) co_return std::nullopt;
  co_return data->text();
}

}  // namespace

Task<std::optional<QString>> readClipboardText(std::function<bool()> isCurrent) {
  co_await waitBeforeClipboardRead(kClipboardTextFirstWait);
  co_return co_await readWindowsClipboard<QString>(&readTextOnce, std::move(isCurrent));
}

}  // namespace quillet
