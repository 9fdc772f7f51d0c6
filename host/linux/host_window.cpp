/*
 * Builds the frameless pop-up that hosts the engine's view. The constructor only sets up the
 * widget; create starts the engine, registers the plugins and channels, and wires the tray icon,
 * so create must succeed before the pop-up can be shown. A native event filter drops repeated
 * CLIPBOARD owner notifications for this window, tells the tray icon when a tray manager takes its
 * selection, and hands other events to the engine. The pop-up hides when it loses activation, and
 * closing it ends the application.
 */
#include "host/linux/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/view.h"
#include "host/common/popup_placement.h"
#include "host/linux/colour_scheme.h"
#include "host/linux/feedback_channel.h"
#include "host/linux/image_channel.h"
#include "host/linux/tray_icon.h"
#include "plugins/clipboard_watcher/linux/clipboard_watcher_plugin.h"
#include "plugins/common/linux/x11_support.h"
#include "plugins/hot_key/linux/hot_key_plugin.h"
#include "plugins/text_clipboard/linux/text_clipboard_plugin.h"
#include "plugins/url_launcher/linux/url_launcher_plugin.h"

#include <xcb/xcb.h>

namespace quillet::host {

namespace x11 = plugins::x11;

namespace {

// The window class other programs (and the tests) know the pop-up by.
const char kWindowClass[] = "QuilletTrayPopup\0QuilletTrayPopup";

// WM_CLASS is set through xcb. The literal holds two nul-terminated names, and sizeof counts both
// terminators, the second being the literal's own.
void setWindowClass(std::uint32_t window) {
  xcb_connection_t* connection = x11::connection();
  if (connection == nullptr || window == 0) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                      8, sizeof kWindowClass, kWindowClass);
  xcb_flush(connection);
}

}  // namespace

HostWindow::HostWindow(engine::EngineProject project)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      project_(std::move(project)) {
  setWindowTitle(QStringLiteral("Quillet"));
  setWindowIcon(QIcon(QStringLiteral(":/host/quillet.svg")));
  // The position is provisional; showPopupNearTray sets the real geometry each time the pop-up
  // opens.
  setGeometry(10, 10, kPopupWidth, kPopupHeight);
  // A one-pixel frame in the scheme's colour stands in for the border of a
  // window without decorations.
  auto* layout = new QVBoxLayout(this);
  // The one-pixel margin leaves the window's background showing around the view, and autofill
  // paints it in the colour applyColourScheme puts in the palette.
  layout->setContentsMargins(1, 1, 1, 1);
  setAutoFillBackground(true);
}

HostWindow::~HostWindow() {
  // The filter is removed only if create installed it, since create can return before that point.
  if (filterInstalled_) QCoreApplication::instance()->removeNativeEventFilter(this);
  // The channels answer through the engine's messenger and the tray icon
  // feeds one of them: they go before the engine, the engine before the view.
  delete feedbackChannel_;
  imageChannel_.reset();
  delete tray_;
  engine_.reset();
}

bool HostWindow::create() {
  setWindowClass(std::uint32_t(winId()));
  scheme_ = new ColourScheme(this);
  // The tray icon reads the scheme through the captured pointer. scheme_ is a child of this
  // window, so it is deleted after the destructor's body has already deleted the tray icon.
  tray_ = new TrayIcon([scheme = scheme_] { return scheme->isLight(); });
  // tray_ must exist before this call, which dereferences it; the call also gives the frame its
  // first colour.
  applyColourScheme(scheme_->isLight());
  connect(scheme_, &ColourScheme::changed, this, &HostWindow::applyColourScheme);

  engine_ = std::make_unique<engine::Engine>(project_);
  // On failure create returns before any plugin, channel or event filter is set up; the scheme and
  // tray icon already exist.
  if (!engine_->run() || engine_->view() == nullptr) return false;

  plugins::registerTextClipboardPlugin(engine_->registrarForPlugin("text_clipboard"));
  plugins::registerClipboardWatcherPlugin(engine_->registrarForPlugin("clipboard_watcher"));
  // The cloud kit and the database engine are linked into the app module on
  // this platform; they need no registration here.
  plugins::registerHotKeyPlugin(engine_->registrarForPlugin("hot_key"));
  plugins::registerUrlLauncherPlugin(engine_->registrarForPlugin("url_launcher"));

  imageChannel_ = std::make_unique<ImageChannel>(engine_->messenger());
  feedbackChannel_ = new FeedbackChannel(engine_->messenger(), tray_);

  layout()->addWidget(engine_->view());

  QCoreApplication::instance()->installNativeEventFilter(this);
  filterInstalled_ = true;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The tray selection is named per screen. The primary screen's index in Qt's list is used as the
  // screen number, 0 when there is no primary screen.
  const int screenNumber = screen ? int(QGuiApplication::screens().indexOf(screen)) : 0;
  trayManagerAtom_ =
      x11::atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber)).constData());
  // Owner changes of the tray selection then reach nativeEventFilter, which tells the tray icon.
  x11::watchSelectionOwner(std::uint32_t(winId()), trayManagerAtom_, true);

  // A tray click toggles the pop-up, while openRequested only shows it.
  connect(tray_, &TrayIcon::clicked, this, [this](const QPoint& point) {
    if (isVisible())
      hide();
    else
      showPopupNearTray(point);
  });
  connect(tray_, &TrayIcon::openRequested, this, &HostWindow::showPopupNearTray);
  connect(tray_, &TrayIcon::quitRequested, this, &QWidget::close);

  // The tray icon is added only after the first frame.
  engine_->setNextFrameCallback([this] { onFirstFrame(); });
  engine_->scheduleFrame();
  return true;
}

void HostWindow::onFirstFrame() {
  // When the icon cannot be added, the pop-up is shown at the cursor instead.
  if (!tray_->add()) showPopupNearTray(QCursor::pos());
}

void HostWindow::applyColourScheme(bool light) {
  QPalette frame = palette();
  frame.setColor(QPalette::Window, light ? QColor(0xc8, 0xcc, 0xd0) : QColor(0x30, 0x33, 0x38));
  setPalette(frame);
  tray_->setLight(light);
}

void HostWindow::showPopupNearTray(const QPoint& point) {
  if (!engine_) return;
  std::optional<ScreenRect> iconRect;
  if (const auto icon = tray_->geometry())
    iconRect = ScreenRect{icon->left(), icon->top(), icon->left() + icon->width(),
                          icon->top() + icon->height()};
  const ScreenRect anchor = trayAnchor(iconRect, point.x(), point.y());
  // The screen is chosen at the anchor's top-left corner, with the primary screen as fallback;
  // with no screen at all, nothing is shown.
  QScreen* screen = QGuiApplication::screenAt(QPoint(anchor.left, anchor.top));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect work = screen->availableGeometry();
  // Qt works in device-independent pixels: the arithmetic runs at 96 dpi.
  const auto placed = placePopupNearTray(
      anchor, {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()},
      96);
  // A work area too small to hold two margins leaves the pop-up unmoved and not shown.
  if (!placed) return;
  setGeometry(placed->left, placed->top, placed->width(), placed->height());
  show();
  raise();
  activateWindow();
  // A frame is requested so the view draws again once the window is shown at its new place.
  engine_->scheduleFrame();
}

bool HostWindow::nativeEventFilter(const QByteArray& eventTypeBytes, void* message,
                                   qintptr* result) {
  const std::string_view eventType(eventTypeBytes.constData(), std::size_t(eventTypeBytes.size()));
  if (const auto change = x11::selectionOwnerChange(eventType, message)) {
    // Qt watches the clipboard on a window of its own; only the notifications
    // for this window are the watcher's.
    if (change->window == std::uint32_t(winId()) && change->selection == x11::atom("CLIPBOARD") &&
        !clipboardDedup_.letThrough(change->owner, change->selectionTimestamp))
      return true;  // a repeat: nobody sees it
    // A non-zero owner of the tray selection means a tray manager now holds it; an owner of 0 is
    // ignored. trayAppeared is queued, so it runs after this filter has returned.
    if (change->selection == trayManagerAtom_ && change->owner != 0)
      QTimer::singleShot(0, tray_, &TrayIcon::trayAppeared);
  }
  if (engine_) {
    // Events the engine handles report its result and stop there; anything else returns false so
    // Qt processes it.
    if (const auto handled = engine_->handleTopLevelNativeEvent(eventType, message)) {
      if (result) *result = *handled;
      return true;
    }
  }
  return false;
}

bool HostWindow::event(QEvent* event) {
  // Losing activation hides the pop-up; the event still goes on to QWidget.
  if (event->type() == QEvent::WindowDeactivate) hide();
  return QWidget::event(event);
}

void HostWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing, including through the tray's quit entry, ends the event loop with exit code 0.
  QCoreApplication::exit(0);
}

}  // namespace quillet::host
