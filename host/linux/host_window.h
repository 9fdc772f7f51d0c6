// HostWindow: the program's one window, the pop-up that holds the app's view.
//
// A frameless tool window (WM_CLASS "QuilletTrayPopup", no taskbar entry),
// created hidden at 10, 10 with 360 x 700 device-independent pixels. create()
// starts the engine with the app module, registers the plug-ins in their
// fixed order, opens the host's two channels, embeds the view and adds the
// tray icon at the first frame (or, without a tray, shows the pop-up at the
// pointer). The window hides when it loses activation and follows the
// desktop's colour scheme.
//
// Native events of the X connection pass the host's filter first: repeated
// clipboard notifications are dropped, a tray that appears gets the icon, and
// everything else goes to the engine's hook (the plug-ins).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWidget>

#include <memory>

#include "engine/engine.h"
#include "host/linux/clipboard_dedup.h"

namespace quillet::host {

class ColourScheme;
class FeedbackChannel;
class ImageChannel;
class TrayIcon;

class HostWindow : public QWidget, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit HostWindow(engine::EngineProject project);
  ~HostWindow() override;

  // Starts everything; false when the engine or its view cannot be made.
  bool create();

  // Places the pop-up next to the tray icon (or around point when the tray
  // gives no rectangle) inside the screen's available area and shows it.
  void showPopupNearTray(const QPoint& point);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void onFirstFrame();
  void applyColourScheme(bool light);

  engine::EngineProject project_;
  std::unique_ptr<engine::Engine> engine_;
  ColourScheme* scheme_ = nullptr;
  TrayIcon* tray_ = nullptr;
  std::unique_ptr<ImageChannel> imageChannel_;
  FeedbackChannel* feedbackChannel_ = nullptr;
  ClipboardDedup clipboardDedup_;
  std::uint32_t trayManagerAtom_ = 0;
  bool filterInstalled_ = false;
};

}  // namespace quillet::host
