// ImagePreviewDialog: the full-size picture of an image clip in a modal
// dialog over the window, without buttons or text; a click outside (or
// Escape) closes it.
//
//   showImagePreviewDialog(page, originalLoad(makeService), clip);   // returns at once
//
// The dialog starts the load of the clip's full-size picture when it opens
// and shows, by the state of that load:
//   kLoading  a 240 x 180 box with a spinner in its centre; also for good
//             when the load ends with nothing (no cached original and no
//             cloud key), since there is nothing else to wait for or show;
//   kFailed   the same box with the outline "imageMinus" icon at the icon
//             size of the screen, when the load failed or its bytes do not
//             decode;
//   kPicture  the picture in an ImageViewer (zoom and pan), at its own size
//             in logical pixels when that fits, else scaled down with its
//             aspect ratio kept to fit 640 x 640 and the window's room for a
//             dialog.
// Closing the dialog drops the load's result; nothing is retried until the
// dialog is opened again. Decoding runs on a worker thread.
#pragma once

#include <QImage>
#include <QSize>

#include "app/image/image_load.h"
#include "app/model/clip.h"
#include "app/ui/support/modal_dialog.h"
#include "app/ui/support/scoped_task.h"

namespace quillet {

class ImageViewer;

class ImagePreviewDialog : public ModalDialog {
  Q_OBJECT

 public:
  enum class State { kLoading, kPicture, kFailed };

  static constexpr int kMaxSide = 640;
  static constexpr QSize kBoxSize{240, 180};

  ImagePreviewDialog(QWidget* anchor, ImageLoad load, Clip clip);

  // Shows the dialog and starts the load (once).
  void open() override;

  State state() const { return state_; }
  // The viewer while the state is kPicture, else nullptr.
  ImageViewer* viewer() const { return viewer_; }

 Q_SIGNALS:
  // The state changed (the picture arrived, or the load failed).
  void stateChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ScopedTask run();
  void showBox(State state);
  void showPicture(QImage picture);
  // Gives the viewer the picture's size, scaled down to what fits.
  void fitViewer();

  ImageLoad load_;
  Clip clip_;
  State state_ = State::kLoading;
  ImageViewer* viewer_ = nullptr;
  bool started_ = false;
};

// Opens the preview of the clip over the window that holds `anchor` and
// returns at once (the dialog deletes itself once closed).
ImagePreviewDialog* showImagePreviewDialog(QWidget* anchor, ImageLoad load, Clip clip);

}  // namespace quillet
