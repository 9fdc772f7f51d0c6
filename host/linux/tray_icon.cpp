/*
 * Shows a tray icon drawn from a light or a dark set of four frames, loading each image on first
 * use into cache_. add marks the icon wanted_, which trayAppeared, setLight and rotate check
 * before they touch the tray. rotate starts the timer and shows frame 1. Each tick calls step,
 * which shows the next frame, then stops and returns to the rest frame. Activations of the tray
 * become the clicked signal or the menu.
 */
#include "host/linux/tray_icon.h"

#include <QCursor>
#include <QLocale>
#include <QMenu>

#include <vector>

#include "host/common/tray_menu_texts.h"

namespace quillet::host {

namespace {

constexpr int kFrameInterval = 115;  // ms
constexpr int kFrames = 4;

}  // namespace

TrayIcon::TrayIcon(std::function<bool()> readScheme, QObject* parent)
    : QObject(parent), readScheme_(std::move(readScheme)), light_(readScheme_()) {
  tray_.setToolTip(QStringLiteral("Quillet"));
  timer_.setInterval(kFrameInterval);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Once step has stopped and reset frame_ to 0, a timeout still queued must not start a new
    // run.
    if (frame_ != 0) step();
  });
  connect(&tray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            const QPoint point = QCursor::pos();
            if (reason == QSystemTrayIcon::Context)
              showMenu(point);
            else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
              Q_EMIT clicked(point);  // the second click of a double click is a click too
          });
}

TrayIcon::~TrayIcon() {
  timer_.stop();
  tray_.hide();
}

QIcon TrayIcon::iconFor(bool light, int frame) {
  QIcon& cell = cache_[light ? 1 : 0][frame];
  if (cell.isNull()) {
    const QString path =
        QStringLiteral(":/host/tray_%1_%2.svg").arg(light ? u"light" : u"dark").arg(frame);
    QIcon icon(path);
    // An icon whose file is missing is not null, but has no sizes to draw.
    if (!icon.availableSizes().isEmpty() || !icon.pixmap(16).isNull()) cell = icon;
  }
  return cell;
}

bool TrayIcon::add() {
  const bool light = readScheme_();
  const QIcon rest = iconFor(light, 0);
  if (rest.isNull()) return false;
  light_ = light;
  wanted_ = true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // When an animation is running during a re-add, the current frame of the new set is shown and
  // the run goes on.
  tray_.setIcon(frame_ == 0 ? rest : iconFor(light_, frame_));
  tray_.show();
  return true;
}

void TrayIcon::trayAppeared() {
  if (!wanted_) return;
  // A new tray knows nothing of the old one's icons: dock again.
  tray_.hide();
  add();
}

void TrayIcon::setLight(bool light) {
  if (light == light_ || !wanted_) {
    light_ = light;
    return;
  }
  const QIcon rest = iconFor(light, 0);
  const QIcon current = iconFor(light, frame_);
  // light_ keeps the old scheme when nothing could be shown, so a later call with the same value
  // tries again.
  if (rest.isNull() || current.isNull() || !showImage(current)) return;
  light_ = light;
}

bool TrayIcon::showImage(const QIcon& icon) {
  if (icon.isNull() || !tray_.isVisible()) return false;
  tray_.setIcon(icon);
  return true;
}

void TrayIcon::rotate() {
  if (!wanted_ || frame_ != 0) return;
  timer_.start();
  step();
}

void TrayIcon::step() {
  const int next = frame_ + 1;
  // For example, rotate shows frame 1 at once, ticks show 2 and 3, and at 345 ms next is 4, which
  // ends the run at rest.
  if (next < kFrames && showImage(iconFor(light_, next))) {
    frame_ = next;
    return;
  }
  timer_.stop();
  frame_ = 0;
  showImage(iconFor(light_, 0));
}

std::optional<QRect> TrayIcon::geometry() const {
  if (!tray_.isVisible()) return std::nullopt;
  const QRect rect = tray_.geometry();
  if (rect.isEmpty()) return std::nullopt;
  return rect;
}

void TrayIcon::showMenu(const QPoint& point) {
  std::vector<std::wstring> languages;
  for (const QString& tag : QLocale::system().uiLanguages())
    languages.push_back(tag.toStdWString());
  const TrayMenuTexts texts = chooseTrayMenuTexts(languages);

  QMenu menu;
  QAction* open = menu.addAction(QString::fromStdWString(texts.open));
  QAction* quit = menu.addAction(QString::fromStdWString(texts.quit));
  // The point is returned as null when the menu is dismissed, which matches neither action.
  QAction* chosen = menu.exec(point);
  if (chosen == open)
    Q_EMIT openRequested(point);
  else if (chosen == quit)
    Q_EMIT quitRequested();
}

}  // namespace quillet::host
