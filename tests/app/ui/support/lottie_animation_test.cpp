/*
 * Tests the Lottie player. A bundled "done" animation loads, plays once, and stays on its last
 * frame. A JSON file that is not an animation, and a file that does not exist, both emit failed
 * without loaded and leave no frame. Signal spies count the emissions, and their wait runs the
 * event loop until the awaited signal comes or the time runs out.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/support/lottie_animation.h"

namespace quillet {
namespace {

// Counts pixels with any alpha, so a fully transparent frame gives 0.
int drawnPixels(const QImage& frame) {
  int drawn = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) drawn += qAlpha(frame.pixel(x, y)) > 0;
  return drawn;
}

TEST(LottieAnimation, DoneMarkLoadsAndPlaysOnceToItsLastFrame) {
  LottieView view(QStringLiteral(":/lottie/done.json"), QSize(22, 22));
  LottieAnimation* animation = view.animation();
  QSignalSpy loaded(animation, &LottieAnimation::loaded);
  QSignalSpy finished(animation, &LottieAnimation::finished);
  QSignalSpy frames(animation, &LottieAnimation::frameChanged);
  animation->play();
  EXPECT_EQ(loaded.count(), 0);  // in a later turn, after the caller connected
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(loaded.count(), 1);
  EXPECT_EQ(view.size(), QSize(22, 22));
  EXPECT_GT(animation->frameCount(), 1);
  EXPECT_EQ(animation->currentFrameNumber(), animation->frameCount() - 1);
  EXPECT_GE(frames.count(), 2);
  // The last frame shows the mark; it stays, with no second run.
  const QImage last = animation->currentFrame();
  // The frame is in device pixels, for example 44 by 44 for a 22 by 22 view at ratio 2.
  EXPECT_EQ(last.size(), QSize(22, 22) * last.devicePixelRatio());
  EXPECT_GT(drawnPixels(last), 100);
  // After a further 100 ms, finished has still fired once and the frame is still the last, so
  // playback does not loop.
  QTest::qWait(100);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(animation->currentFrameNumber(), animation->frameCount() - 1);
}

TEST(LottieAnimation, AFileThatIsNotLottieFails) {
  QTemporaryDir dir;
  const QString path = dir.filePath("broken.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"not\": \"an animation\"}");
  file.close();
  // Wrong content and a missing file must both fail the same way.
  for (const QString& source : {path, dir.filePath("missing.json")}) {
    LottieAnimation animation(source, QSize(22, 22));
    QSignalSpy failed(&animation, &LottieAnimation::failed);
    QSignalSpy loaded(&animation, &LottieAnimation::loaded);
    animation.play();
    ASSERT_TRUE(failed.wait(5000)) << source.toStdString();
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(animation.currentFrame().isNull());
  }
}

}  // namespace
}  // namespace quillet
