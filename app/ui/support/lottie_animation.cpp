/*
 * Plays a Lottie file once. play() schedules load(), which parses the file with rlottie, renders
 * frame 0 and starts a timer at about the file's frame interval. On each tick, advance() picks the
 * frame from the elapsed clock time, renders only when that frame changes, and stops on the last
 * one. LottieView repaints on frameChanged and draws the stored image.
 */
#include "app/ui/support/lottie_animation.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <rlottie.h>

#include <algorithm>
#include <cmath>

namespace quillet {

LottieAnimation::LottieAnimation(const QString& path, QSize size, QObject* parent,
                                 qreal devicePixelRatio)
    : QObject(parent),
      path_(path),
      size_(size),
      devicePixelRatio_(devicePixelRatio > 0 ? devicePixelRatio : qApp->devicePixelRatio()),
      timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &LottieAnimation::advance);
}

LottieAnimation::~LottieAnimation() = default;

int LottieAnimation::frameCount() const {
  return animation_ ? int(animation_->totalFrame()) : 0;
}

double LottieAnimation::frameRate() const {
  return animation_ ? animation_->frameRate() : 0.0;
}

void LottieAnimation::play() {
  if (started_) return;
  started_ = true;
  // Loaded in a later turn, so that whoever started it has connected to
  // loaded() by then.
  QTimer::singleShot(0, this, &LottieAnimation::load);
}

void LottieAnimation::load() {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    Q_EMIT failed(QStringLiteral("cannot read ") + path_);
    return;
  }
  const QByteArray json = file.readAll();
  // The path is the cache key: rlottie parses each file once per process.
  animation_ = rlottie::Animation::loadFromData(json.toStdString(), path_.toStdString());
  // Zero frames or a rate of zero or less counts as failure too; the rate is divided by below.
  if (!animation_ || animation_->totalFrame() == 0 || animation_->frameRate() <= 0) {
    animation_.reset();
    Q_EMIT failed(QStringLiteral("not a Lottie animation: ") + path_);
    return;
  }
  Q_EMIT loaded();
  render(0);
  clock_.start();
  // A single-frame animation finishes right after its only frame, and no timer starts.
  if (frameCount() <= 1) {
    finished_ = true;
    Q_EMIT finished();
    return;
  }
  // Example: 30 fps gives lround(33.3) = 33 ms; the floor of 1 ms keeps very high rates from
  // giving an interval of 0.
  timer_->start(std::max(1, int(std::lround(1000.0 / frameRate()))));
}

void LottieAnimation::advance() {
  // Frames follow the clock, not the ticks: a busy loop skips frames instead
  // of slowing the animation down.
  const int last = frameCount() - 1;
  // Example: 30 fps after 1000 ms gives frame 30; the clamp makes a late tick end on the last
  // frame and stop the timer.
  const int frame =
      std::min(last, int(std::floor(double(clock_.elapsed()) * frameRate() / 1000.0)));
  if (frame != frameNumber_) render(frame);
  if (frame == last) {
    timer_->stop();
    finished_ = true;
    Q_EMIT finished();
  }
}

void LottieAnimation::render(int frameNumber) {
  // Example: 22x22 at ratio 2 renders 44x44 pixels; setting the image's ratio below makes it draw
  // at 22x22 logical pixels.
  const QSize pixels = (QSizeF(size_) * devicePixelRatio_).toSize();
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // rlottie writes straight into the image's buffer as 32-bit values, using the image's
  // bytesPerLine as the row stride.
  rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(image.bits()), size_t(pixels.width()),
                           size_t(pixels.height()), size_t(image.bytesPerLine()));
  animation_->renderSync(size_t(frameNumber), surface);
  image.setDevicePixelRatio(devicePixelRatio_);
  frame_ = std::move(image);
  frameNumber_ = frameNumber;
  Q_EMIT frameChanged();
}

LottieView::LottieView(const QString& path, QSize size, QWidget* parent)
    : QWidget(parent),
      animation_(new LottieAnimation(path, size, this, parent ? parent->devicePixelRatioF() : 0)) {
  setFixedSize(size);
  connect(animation_, &LottieAnimation::frameChanged, this, qOverload<>(&QWidget::update));
}

QSize LottieView::sizeHint() const {
  return animation_->size();
}

void LottieView::paintEvent(QPaintEvent*) {
  if (animation_->currentFrame().isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), animation_->currentFrame());
}

}  // namespace quillet
