// The preview dialog of an image clip: what it shows while and after loading,
// the size of the picture, zoom and pan, and closing.
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/image/webp_codec.h"
#include "app/ui/image/image_preview_dialog.h"
#include "app/ui/image/image_viewer.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/overlay_host.h"
#include "app/ui/support/spinner.h"
#include "app/ui/support/ui_scope.h"
#include "core/completer.h"
#include "core/wait.h"

namespace quillet {
namespace {

// A 300 x 200 picture, for example, is dark cyan with a yellow 150 x 100 top-left quarter, encoded
// as lossy WebP at quality 90.
QByteArray pictureWebp(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QPainter painter(&image);
  painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
  painter.end();
  return webp::encodeLossy(image, 90);
}

// Each test uses a 1000 x 900 window whose root is marked as the overlay host and given the app's
// theme and an English locale; the dialogs open over that root.
class ImagePreviewTest : public testing::Test {
 protected:
  ImagePreviewTest() {
    window.resize(1000, 900);
    root = new QWidget(&window);
    root->setGeometry(window.rect());
    markOverlayHost(root);
    UiScope::install(root, Theme::quilletApp(), AppLocale{"en", {}, {}});
    window.show();
  }
  ~ImagePreviewTest() override {
    // No load may be left waiting behind a test.
    if (!pending.isCompleted()) pending.complete(std::nullopt);
  }

  ImagePreviewDialog* open() {
    // The load callback records each clip it is asked for and returns the shared completer's task,
    // so the test decides when and how the load ends.
    ImageLoad load = [this](Clip clip) {
      loaded.push_back(clip);
      return pending.task();
    };
    dialog = showImagePreviewDialog(root, load, clip);
    return dialog;
  }
  // Answers the load and waits for the dialog to leave the spinner.
  void answer(std::optional<QByteArray> bytes) {
    pending.complete(std::move(bytes));
    // This must not be used with nullopt: that answer leaves the dialog loading, so the wait would
    // never end.
    waitUntil([this] { return dialog->state() != ImagePreviewDialog::State::kLoading; });
  }
  void fail() {
    // A failed load is an exception set on the task, not an empty answer.
    pending.completeError(std::make_exception_ptr(std::runtime_error("no network")));
    waitUntil([this] { return dialog->state() != ImagePreviewDialog::State::kLoading; });
  }

  QWidget window;
  QWidget* root;
  Clip clip{{.content = QStringLiteral("image"),
             .payloadType = Clip::kPayloadImage,
             .imageId = QStringLiteral("0cc175b9c0f1b6a831c399e269772661")}};
  // Loops reassign it to {} before each open, because a completer can be completed only once.
  Completer<std::optional<QByteArray>> pending;
  QList<Clip> loaded;
  // A QPointer, so it turns null once the dialog is deleted.
  QPointer<ImagePreviewDialog> dialog;
};

TEST_F(ImagePreviewTest, SpinnerBoxUntilThePictureArrivesAtItsOwnSize) {
  open();
  ASSERT_EQ(loaded, QList<Clip>{clip});
  EXPECT_EQ(dialog->state(), ImagePreviewDialog::State::kLoading);
  ASSERT_NE(dialog->findChild<Spinner*>(), nullptr);
  // While the picture loads, the dialog shows a fixed 240 x 180 box with a spinner.
  EXPECT_EQ(dialog->content()->size(), QSize(240, 180));

  answer(pictureWebp(QSize(300, 200)));
  ASSERT_EQ(dialog->state(), ImagePreviewDialog::State::kPicture);
  EXPECT_EQ(dialog->findChild<Spinner*>(), nullptr);
  // A picture that fits is shown at its own size at zoom 1, filling the viewer.
  EXPECT_EQ(dialog->viewer()->size(), QSize(300, 200));
  EXPECT_EQ(dialog->viewer()->pictureRect(), QRectF(0, 0, 300, 200));
  // The viewer's geometry is moved into the card's coordinates by its parent's position, and it
  // must lie inside the card.
  EXPECT_TRUE(dialog->cardGeometry().contains(
      dialog->viewer()->geometry().translated(dialog->viewer()->parentWidget()->pos())));
}

TEST_F(ImagePreviewTest, LargePictureIsScaledDownToFitWithItsAspectRatio) {
  struct Case {
    QSize picture;
    QSize window;
    QSize shown;
  };
  // Each case keeps the 4:3 or 1:4 ratio. 1600 x 1200 is scaled by 0.4 to 640 x 480. 500 x 2000 is
  // scaled by 0.32 to 160 x 640. In a 360 px window the width is held to 264, so the height is 264
  // × 3 / 4 = 198.
  const QList<Case> cases = {
      {{1600, 1200}, {1000, 900}, {640, 480}},  // held to 640 x 640
      {{500, 2000}, {1000, 900}, {160, 640}},
      {{1600, 1200}, {360, 700}, {264, 198}},  // held to the window's room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
    window.resize(c.window);
    root->resize(c.window);
    pending = {};
    open();
    answer(pictureWebp(c.picture));
    ASSERT_EQ(dialog->state(), ImagePreviewDialog::State::kPicture);
    EXPECT_EQ(dialog->viewer()->size(), c.shown);
    EXPECT_TRUE(root->rect().contains(dialog->cardGeometry()));
    // Closes this dialog before the next case opens another.
    dialog->reject();
  }
}

TEST_F(ImagePreviewTest, FailedOrUndecodableLoadShowsTheImageMinusBox) {
  // A failed load and bytes that do not decode both end in kFailed, which shows the same 240 x 180
  // box with a 24 px imageMinus icon.
  for (const bool undecodable : {false, true}) {
    SCOPED_TRACE(undecodable ? "undecodable" : "failed");
    pending = {};
    open();
    if (undecodable)
      answer(QByteArray("not a picture"));
    else
      fail();
    ASSERT_EQ(dialog->state(), ImagePreviewDialog::State::kFailed);
    EXPECT_EQ(dialog->content()->size(), QSize(240, 180));
    auto* icon = dialog->findChild<DoDovuView*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), Icon::outline("imageMinus"));
    EXPECT_EQ(icon->effectiveSize(), 24);
    dialog->reject();
  }
}

TEST_F(ImagePreviewTest, LoadWithNothingKeepsTheSpinner) {
  open();
  pending.complete(std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->state(), ImagePreviewDialog::State::kLoading);
  EXPECT_NE(dialog->findChild<Spinner*>(), nullptr);
}

TEST_F(ImagePreviewTest, ClickOutsideClosesAndDropsTheLoad) {
  open();
  QSignalSpy finished(dialog.data(), &QDialog::finished);
  // The point (3, 3) is outside the card, so one click finishes the dialog, and flushing deferred
  // deletes destroys it.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(finished.count(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(dialog.isNull());
  // The load is completed after the dialog is gone, so its result must reach no deleted object.
  pending.complete(pictureWebp(QSize(50, 50)));  // reaches no deleted dialog
  QCoreApplication::processEvents();
}

TEST_F(ImagePreviewTest, WheelZoomsWithinLimitsAndDragPans) {
  open();
  answer(pictureWebp(QSize(400, 300)));
  ImageViewer* viewer = dialog->viewer();
  ASSERT_NE(viewer, nullptr);
  const auto wheel = [viewer](QPointF at, int notches) {
    QWheelEvent event(at, viewer->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &event);
  };

  // Zooming in around the top-left quarter keeps the point under the
  // pointer where it is.
  wheel(QPointF(100, 75), 1);
  // One notch multiplies the zoom by 1.25, which turns the 400 px width into 500.
  EXPECT_DOUBLE_EQ(viewer->zoom(), 1.25);
  const QRectF zoomed = viewer->pictureRect();
  EXPECT_DOUBLE_EQ(zoomed.width(), 500);
  // For the point under the pointer to stay put, the left edge moves to 100 - 125 = -25 and the
  // top edge to 75 - 93.75 = -18.75.
  EXPECT_NEAR(zoomed.left() + (100 - 0) * 1.25, 100, 1e-9);
  EXPECT_NEAR(zoomed.top() + (75 - 0) * 1.25, 75, 1e-9);

  // Dragging moves the picture, but no gap opens at its edges.
  QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseMove(viewer, QPoint(190, 140));
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(190, 140));
  // A drag of (-10, -10) moves the picture by the same amount.
  EXPECT_EQ(viewer->pictureRect().topLeft(), zoomed.topLeft() - QPointF(10, 10));
  QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(viewer, QPoint(390, 290));
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(390, 290));
  // A drag of (+290, +190) would pull the edges inward, so the top-left is clamped at (0, 0).
  EXPECT_EQ(viewer->pictureRect().topLeft(), QPointF(0, 0));
  EXPECT_TRUE(dialog->isVisible()) << "a drag inside the picture does not close the dialog";

  // Forty notches in and sixty notches out stop at the zoom limits.
  wheel(QPointF(200, 150), 40);
  EXPECT_DOUBLE_EQ(viewer->zoom(), ImageViewer::kMaxZoom);
  wheel(QPointF(200, 150), -60);
  EXPECT_DOUBLE_EQ(viewer->zoom(), ImageViewer::kMinZoom);
  // Smaller than the view, the picture stays centred and cannot be dragged.
  EXPECT_EQ(viewer->pictureRect(), QRectF(100, 75, 200, 150));
  QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseMove(viewer, QPoint(250, 190));
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(250, 190));
  EXPECT_EQ(viewer->pictureRect(), QRectF(100, 75, 200, 150));
}

}  // namespace
}  // namespace quillet
