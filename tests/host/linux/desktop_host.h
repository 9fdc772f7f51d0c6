// The real quillet_desk, started for one test on the test desktop ($DISPLAY,
// with a tray), with the bridge module (desktop_app_module.cpp) as its app,
// installed in a fresh folder (installed_desk.h).
#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocalServer>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/host/desktop_tools.h"
#include "tests/host/linux/installed_desk.h"

namespace quillet::test {

class DesktopHost {
 public:
  // extraEnvironment: NAME=value entries; settingsJson: the deployment
  // settings beside the program (none when empty).
  // arguments: the program's command line after its name, as raw bytes.
  explicit DesktopHost(const QStringList& extraEnvironment = {},
                       const QByteArray& settingsJson = {},
                       const QList<QByteArray>& arguments = {});
  ~DesktopHost();

  // True once the module reported that it started.
  bool isStarted() const { return started_; }

  // Sends a command (an "id" is added) and waits for its answer.
  QJsonObject request(QJsonObject command);
  // The same in two steps: sends it and gives its id, and waits for the
  // answer to that id.
  int send(QJsonObject command);
  QJsonObject answerTo(int id);
  // Where the answer to that id came among all answers so far (-1: not yet).
  int answerPosition(int id) const;
  QJsonObject call(const QString& channel, const QString& method,
                   const QJsonValue& args = QJsonValue());

  // Waits until at least count events of that name arrived.
  bool waitForEvents(const QString& name, int count);
  int eventCount(const QString& name) const;
  QJsonObject lastEvent(const QString& name) const;

  // Waits for the program to end; its exit code, or -1 when it crashed or
  // did not end in time.
  int waitForExit() { return desk_.waitForExit(); }
  bool isRunning() const { return desk_.isRunning(); }

 private:
  void readLines();

  QLocalServer server_;
  QLocalSocket* socket_ = nullptr;
  QByteArray pending_;
  QList<QJsonObject> answers_;
  QList<QJsonObject> events_;
  int nextId_ = 1;
  bool started_ = false;
  // Last, so that the program ends before the socket it talks to.
  InstalledDesk desk_;
};

// Polls pred() every 50 ms until it holds or the time is up. The test
// process needs no events meanwhile: every tool it asks runs to its end.
template <typename Pred>
bool pollUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(timeout);
  for (;;) {
    if (pred()) return true;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
}

// The middle of the pop-up's menu button, at the end of its search row.
inline QPoint popupMenuButton(const QRect& popup) {
  return {popup.right() - 23, popup.top() + 25};
}
// Clicks there and gives the rectangle of the menu that opens: a window of
// quillet_desk's class that was not shown before (empty when none opens).
QRect openMenuAt(const QPoint& point, int button);

// Moves the pointer there and clicks that button (1 left, 3 right).
void clickAt(const QPoint& point, int button);
QByteArray pngOf(const QImage& image);

// Puts data on the clipboard as other programs do: xclip owns the selection
// and serves the one target until the next offer or the end of the object.
class ClipboardOffers {
 public:
  ClipboardOffers() = default;
  ClipboardOffers(const ClipboardOffers&) = delete;
  ClipboardOffers& operator=(const ClipboardOffers&) = delete;
  ~ClipboardOffers() { end(); }

  // Returns once xclip owns the selection with that target. The earlier
  // owner goes first: while it lives, it may still answer for the target.
  bool offer(const QString& target, const QByteArray& data);
  void end();

 private:
  std::vector<std::unique_ptr<QProcess>> owners_;
};

// A program that takes the clipboard and says "owned" once it has it (the
// test owner slow_owner.cpp), and owns it in its own way until the object
// ends it.
class OwnerProgram {
 public:
  OwnerProgram(const QString& program, const QStringList& arguments);
  ~OwnerProgram();
  OwnerProgram(const OwnerProgram&) = delete;
  OwnerProgram& operator=(const OwnerProgram&) = delete;

  // Whether it said it owns the clipboard.
  bool owns() const { return owns_; }

 private:
  QProcess process_;
  bool owns_ = false;
};

}  // namespace quillet::test
