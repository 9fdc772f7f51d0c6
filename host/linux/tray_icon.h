// The tray icon with its two icon sets, its menu and its copy animation.
//
// The icon is added at the engine's first frame (HostWindow). When no tray
// exists then, it is remembered as wanted and added as soon as a tray
// appears; a tray that restarts gets it again, in the icon set of the panel's
// scheme at that moment. The animation shows frames 1, 2 and 3 at 115 ms and
// then the rest frame, one run at a time.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <optional>

namespace quillet::host {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // readScheme tells whether the panel is light now; each add() asks it.
  explicit TrayIcon(std::function<bool()> readScheme, QObject* parent = nullptr);
  ~TrayIcon() override;

  // Adds the icon with the rest frame of the set that suits the panel's
  // scheme now; false when there is no tray (or no icon image). The icon is
  // wanted from the first call on, even when it fails.
  bool add();
  bool isWanted() const { return wanted_; }
  bool isShown() const { return tray_.isVisible(); }

  // A tray manager (re)appeared: the wanted icon is added (again).
  void trayAppeared();

  // The panel's scheme changed: the current frame of the other set is shown.
  // Without a shown icon nothing changes; the next add() reads the scheme.
  void setLight(bool light);
  bool isLight() const { return light_; }

  // Starts one run of the animation unless one runs or there is no icon.
  void rotate();
  int animationFrame() const { return frame_; }

  // The icon's screen rectangle, when the tray tells it.
  std::optional<QRect> geometry() const;

  // Shows the two-item menu at point in the user's language.
  void showMenu(const QPoint& point);

  // The icon image of a set and frame (0 at rest, 1 to 3).
  QIcon iconFor(bool light, int frame);

 Q_SIGNALS:
  void clicked(const QPoint& point);
  void openRequested(const QPoint& point);
  void quitRequested();

 private:
  void step();
  bool showImage(const QIcon& icon);

  std::function<bool()> readScheme_;
  QSystemTrayIcon tray_;
  QIcon cache_[2][4];
  QTimer timer_;
  bool wanted_ = false;
  bool light_ = false;
  int frame_ = 0;
};

}  // namespace quillet::host
