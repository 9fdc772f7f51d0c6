#include "app/ui/support/spinner.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

#include "app/ui/support/theme.h"

namespace quillet {

namespace {

// One turn of the head every 1.33 s; the arc grows from 10 to 270 degrees
// and back every 1.33 s as well, so that it seems to chase its own tail.
constexpr double kTurnMs = 1333.0;
constexpr double kMinSweep = 10.0;
constexpr double kMaxSweep = 270.0;

}  // namespace

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent), diameter_(diameter), timer_(new QTimer(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(diameter, diameter);
  timer_->setInterval(16);
  connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void Spinner::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void Spinner::setStrokeWidth(qreal width) {
  strokeWidth_ = width;
  update();
}

QSize Spinner::sizeHint() const {
  return {diameter_, diameter_};
}

bool Spinner::isAnimating() const {
  return timer_->isActive();
}

void Spinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  clock_.start();
  timer_->start();
}

void Spinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
  const double ms = clock_.isValid() ? double(clock_.elapsed()) : 0.0;
  const double phase = std::fmod(ms, kTurnMs) / kTurnMs;  // 0..1
  // The sweep eases up and down; the start runs ahead by a full turn plus
  // what the tail gives up, so the arc never runs backwards.
  const double wave = (1 - std::cos(2 * M_PI * phase)) / 2;
  const double sweep = kMinSweep + (kMaxSweep - kMinSweep) * wave;
  const double start = 360.0 * phase + (ms / kTurnMs) * 90.0;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = colour_.value_or(Theme::of(this).progressIndicator);
  QPen pen(colour, strokeWidth_);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  const qreal inset = strokeWidth_ / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt counts angles in sixteenths of a degree, counter-clockwise from three
  // o'clock; the arc turns clockwise from twelve.
  painter.drawArc(box, int((90.0 - start) * 16), int(-sweep * 16));
}

}  // namespace quillet
