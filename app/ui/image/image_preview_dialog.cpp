/*
 * Implements the image preview dialog. The constructor shows the loading box, and the first open()
 * starts run(). run() is a coroutine that awaits the clip's load, then decodes the bytes on a
 * background thread. The result replaces the content with a fixed-size box holding a spinner or
 * the failure icon, or with an ImageViewer. fitViewer sizes that viewer again on each resize.
 * showBox and showPicture each set state_ and viewer_ together and emit stateChanged.
 */
#include "app/ui/image/image_preview_dialog.h"

#include <QGridLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/image/picture_decoding.h"
#include "app/ui/image/image_viewer.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/spinner.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

// A box of the standard size with one widget in its centre.
QWidget* centredBox(QWidget* inside) {
  auto* box = new QWidget;
  box->setFixedSize(ImagePreviewDialog::kBoxSize);
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inside, 0, 0, Qt::AlignCenter);
  return box;
}

}  // namespace

ImagePreviewDialog::ImagePreviewDialog(QWidget* anchor, ImageLoad load, Clip clip)
    : ModalDialog(anchor), load_(std::move(load)), clip_(std::move(clip)) {
  setBarrierDismissible(true);
  // A frame around a picture rather than around text: narrow padding and
  // corners that do not cut into the picture.
  DialogStyle style = dialogStyle();
  style.padding = QMargins(8, 8, 8, 8);
  style.radius = 12;
  style.minWidth = 0;
  style.maxContentWidth = kMaxSide;
  setDialogStyle(style);
  showBox(State::kLoading);
}

void ImagePreviewDialog::open() {
  ModalDialog::open();
  // started_ makes later open() calls only show the dialog, without a second load.
  if (started_) return;
  started_ = true;
  run();
}

ScopedTask ImagePreviewDialog::run() {
  // A dialog closed meanwhile ends this at the next co_await: nothing decodes.
  const ImageLoadOutcome outcome = co_await settle(load_(clip_));
  if (outcome.failed) {
    showBox(State::kFailed);
    co_return;
  }
  if (!outcome.bytes) co_return;  // nothing to show: the spinner stays
  QImage picture =
      co_await runInBackground([bytes = *outcome.bytes] { return decodePicture(bytes); });
  if (picture.isNull())
    showBox(State::kFailed);
  else
    showPicture(std::move(picture));
}

void ImagePreviewDialog::showBox(State state) {
  // viewer_ is cleared so viewer() returns nullptr whenever the state is not kPicture.
  viewer_ = nullptr;
  state_ = state;
  if (state == State::kLoading)
    setContent(centredBox(new Spinner));
  else
    setContent(centredBox(new DoDovuView(Icon::outline(QStringLiteral("imageMinus")))));
  Q_EMIT stateChanged();
}

void ImagePreviewDialog::showPicture(QImage picture) {
  state_ = State::kPicture;
  viewer_ = new ImageViewer(std::move(picture));
  // The viewer is sized before setContent(), so it enters the dialog at its fitted size.
  fitViewer();
  setContent(viewer_);
  Q_EMIT stateChanged();
}

void ImagePreviewDialog::fitViewer() {
  if (viewer_ == nullptr) return;
  const QMargins padding = dialogStyle().padding;
  // Example: room of 500 x 400 and a 2000 x 1000 picture give bound 500 x 400 and a shown size of
  // 500 x 250; max(1, ...) keeps a collapsed dialog from giving an empty bound.
  const QSize room = rect().marginsRemoved(dialogStyle().insets).marginsRemoved(padding).size();
  const QSize bound(std::min(kMaxSide, std::max(1, room.width())),
                    std::min(kMaxSide, std::max(1, room.height())));
  QSize shown = viewer_->picture().size();
  if (shown.width() > bound.width() || shown.height() > bound.height())
    shown = shown.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  viewer_->setFixedSize(shown);
}

void ImagePreviewDialog::resizeEvent(QResizeEvent* event) {
  // The viewer is fitted before the base handler runs, so the new size is set when the dialog
  // handles the resize.
  fitViewer();
  ModalDialog::resizeEvent(event);
}

ImagePreviewDialog* showImagePreviewDialog(QWidget* anchor, ImageLoad load, Clip clip) {
  auto* dialog = new ImagePreviewDialog(anchor, std::move(load), std::move(clip));
  dialog->open();
  return dialog;
}

}  // namespace quillet
