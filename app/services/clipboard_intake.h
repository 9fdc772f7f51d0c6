// ClipboardIntake: takes clipboard changes in. A new image or text becomes a
// clip at the top of the list, and the host plays its copy feedback.
//
// The clip list's state owns one and hands it every change the clipboard
// watcher reports. What the intake needs of that screen it asks through
// Screen: whether the screen is shown, the folder new clips go into, and how
// to tell the user that a clip could not be stored. The images, the store and
// the preferences it reaches through the app's services.
//
// Every change starts a run at once. A run checks the change counter after
// the image read and after the text read, and nowhere later; a run that a
// newer change has overtaken, or whose screen has gone, ends there, so of a
// burst of changes only the newest is stored. Past its last check a run is
// not stopped any more: the image or the text is stored even if the screen
// (and this object with it) goes meanwhile, and only the copy feedback and
// the save-failure report are skipped then.
//
// When the app ends, finishRunsForQuit() lets every change that reached it
// before the quit run to its end, and takes in none after.
//
// Everything runs on the event-loop thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "app/image/image_clip_sync_service.h"
#include "app/repository/clip_reop.h"
#include "app/services/app_services.h"
#include "core/task.h"

namespace quillet {

// A text the app itself has put on the clipboard. Compared by identity: a
// failing copy clears lastSelfCopied only while it still holds its own record.
struct SelfCopiedText {
  QString text;
};

class ClipboardIntake : public QObject {
 public:
  // What the intake asks of the screen that owns it.
  class Screen {
   public:
    // Between the screen's start and its end.
    virtual bool isShown() const = 0;
    // The folder new clips go into; none for no folder.
    virtual std::optional<qint64> folderForNewClips() const = 0;
    // Tells the user that a copied clip could not be stored.
    virtual void reportSaveFailure() = 0;

   protected:
    ~Screen() = default;
  };

  // Over the app's services (its database, image stores and preferences) for
  // `screen`, which outlives the object.
  ClipboardIntake(std::shared_ptr<AppServices> services, Screen& screen);

  // One clipboard change: the image first, else the text; only the newest of
  // a burst of changes is stored. Starts the work and returns.
  void onClipboardChanged();
  // True while the screen is shown and no newer change has started than the
  // one that took `generation`.
  bool isCurrent(qint64 generation) const;
  // Asks the host for the copy sound and the tray animation, each when its
  // preference is on (or missing).
  Task<void> playClipboardFeedback();

  // The app's end, for the intakes over `services`: the changes that have
  // reached the app, those still queued on the event loop included, start
  // their runs; from then on no change is taken in; then the event loop
  // runs until every run has ended. A run's reads keep their deadlines and
  // the store's writes end, so this ends too. Called while the screens are
  // still there, so that no run ends at its check because its screen went:
  // a copy made just before the quit is stored.
  static void finishRunsForQuit(AppServices& services);

  // The clipboard-change counter: only onClipboardChanged() changes it.
  qint64 changeGeneration = 0;
  // The last text the app copied itself, not yet seen again by a text read.
  // The copy back sets it before its write; every text read that is still
  // current takes it and sets it back to none.
  std::shared_ptr<const SelfCopiedText> lastSelfCopied;

 private:
  Task<void> takeInClipboardChange(qint64 generation);
  // How a clipboard image went: stored, dropped (it is no image the app
  // takes) or failed (the cache or the store refused it).
  enum class ImageIntake { stored, dropped, failed };
  static Task<ImageIntake> storeClipboardImage(ImageClipSyncService images, ClipReop clipRepo,
                                               std::optional<qint64> folderId, QByteArray bytes);

  std::shared_ptr<AppServices> services_;
  Screen& screen_;
};

}  // namespace quillet
