// The clip list's side of taking in clipboard changes: the watcher's calls go
// to the screen's ClipboardIntake (app/services/clipboard_intake.h), which
// asks the screen whether it is shown, which folder new clips go into, and to
// tell the user of a clip that could not be stored.
#include <QEvent>
#include <QPointer>

#include <chrono>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/support/snack_bar_host.h"

namespace quillet {

namespace {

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

void ClipListPageState::onClipboardChanged() {
  clipboardIntake.onClipboardChanged();
}

bool ClipListPageState::isCurrent(qint64 generation) const {
  return clipboardIntake.isCurrent(generation);
}

Task<void> ClipListPageState::playClipboardFeedback() {
  return clipboardIntake.playClipboardFeedback();
}

bool ClipListPageState::isShown() const {
  return mounted_;
}

std::optional<qint64> ClipListPageState::folderForNewClips() const {
  return selectedFolderId;
}

void ClipListPageState::reportSaveFailure() {
  SaveFailureNotice::show(page_, texts().clipSaveFailed());
}

}  // namespace quillet
