// LottieAnimation and LottieView: a Lottie animation played once, with
// rlottie, into frames of a given size.
//
//   auto* done = new LottieView(QStringLiteral(":/lottie/done.json"), QSize(22, 22), row);
//   connect(done->animation(), &LottieAnimation::loaded, this, [] { ... start a timer ... });
//   done->animation()->play();
//
// play() loads the file in a later turn of the event loop, emits loaded()
// once the animation is ready, then shows its frames at the file's own frame
// rate from the first to the last and stops on the last: it never repeats.
// A file that cannot be read or parsed emits failed() instead, and nothing is
// drawn. A delegate that paints without widgets uses LottieAnimation alone:
// it repaints on frameChanged() and draws currentFrame().
//
// Frames are rendered at the device pixel ratio given (the screen's by
// default), so they stay sharp on high-density screens.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace rlottie {
class Animation;
}

namespace quillet {

class LottieAnimation : public QObject {
  Q_OBJECT

 public:
  // `path` is a file or resource path (":/lottie/done.json"); `size` is in
  // logical pixels.
  LottieAnimation(const QString& path, QSize size, QObject* parent = nullptr,
                  qreal devicePixelRatio = 0);
  ~LottieAnimation() override;

  // Loads and plays the animation once. A second call does nothing.
  void play();

  bool isLoaded() const { return animation_ != nullptr; }
  bool isFinished() const { return finished_; }
  // The frame shown now (null before the first), at the device pixel ratio.
  const QImage& currentFrame() const { return frame_; }
  int currentFrameNumber() const { return frameNumber_; }
  int frameCount() const;
  double frameRate() const;
  QSize size() const { return size_; }

 Q_SIGNALS:
  void loaded();
  void frameChanged();
  // The last frame has been shown.
  void finished();
  void failed(const QString& reason);

 private:
  void load();
  void advance();
  void render(int frameNumber);

  QString path_;
  QSize size_;
  qreal devicePixelRatio_;
  std::unique_ptr<rlottie::Animation> animation_;
  QTimer* timer_;
  QElapsedTimer clock_;
  QImage frame_;
  int frameNumber_ = -1;
  bool started_ = false;
  bool finished_ = false;
};

// A widget of exactly the animation's size that shows its frames.
class LottieView : public QWidget {
  Q_OBJECT

 public:
  LottieView(const QString& path, QSize size, QWidget* parent = nullptr);

  LottieAnimation* animation() const { return animation_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LottieAnimation* animation_;
};

}  // namespace quillet
