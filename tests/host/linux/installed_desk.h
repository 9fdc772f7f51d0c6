// quillet_desk as it is laid out when installed, in a fresh folder of its own:
// quillet_desk, data/libapp.so (the app module given) and, when given,
// quillet-settings.json. The folder is also the program's HOME and the root
// of its XDG folders, so that every run starts without settings, history or
// caches. The program runs on the test desktop ($DISPLAY) and ends with the
// test process, however that ends. The desk benchmarks start their programs
// through it too.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace quillet::test {

// A listed clip as the program's database holds it.
struct StoredClip {
  qint64 id = 0;
  QString content;
  int payloadType = 0;
  qint64 timestamp = 0;
  int priority = 0;
  bool operator==(const StoredClip&) const = default;
};

class InstalledDesk {
 public:
  // settingsJson: the deployment settings beside the program (none when
  // empty).
  explicit InstalledDesk(const QString& appModule, const QByteArray& settingsJson = {});
  // Another program, installed alone in a folder of its own the same way (a
  // benchmark's reference program).
  struct Alone {
    QString program;
  };
  explicit InstalledDesk(const Alone& alone);
  ~InstalledDesk();

  // extraEnvironment: NAME=value entries over the test's own environment.
  // arguments: the program's command line after its name, as raw bytes.
  // Standard error goes to the file standardErrorPath() when asked, else to
  // the test's own.
  void start(const QStringList& extraEnvironment, const QList<QByteArray>& arguments,
             bool captureStandardError);

  QString filePath(const QString& name) const { return dir_.filePath(name); }
  // Where quillet_desk keeps its data: its database and its image cache.
  QString dataFolder() const;
  // The program's database, and its listed clips, newest first (pins not
  // put first), read without disturbing the running program; none while it
  // has no database.
  QString databasePath() const;
  QList<StoredClip> storedClips() const;
  QString standardErrorPath() const { return dir_.filePath("stderr.log"); }
  // What the program wrote to standard error so far (when captured).
  QByteArray standardError() const;

  // Sends the running program a signal (SIGTERM, say), as a desktop session
  // or a terminal does.
  void sendSignal(int signalNumber);

  // Waits for the program to end; its exit code, or -1 when it crashed or
  // did not end in time.
  int waitForExit();
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }
  qint64 pid() const { return process_.processId(); }

  // Asks the program to quit as a desktop session does (SIGTERM) and waits
  // for it to end, at most `limit`; a program still running then is killed.
  // Gives whether it ended by itself (true when it was not running).
  bool quit(std::chrono::milliseconds limit);
  // True once the program has been ended by a signal's default action (or
  // has crashed), not by its own exit.
  bool endedBySignal() const {
    return !isRunning() && process_.exitStatus() == QProcess::CrashExit;
  }

 private:
  QTemporaryDir dir_;
  QString program_;
  QProcess process_;
};

// The tray icon of quillet_desk once it is docked and placed in the test
// desktop's tray (empty when it never is).
QRect trayIconRect();
// Opens quillet_desk's pop-up with a click on its tray icon and waits until
// it is open as a user sees it: shown, active (it has the keyboard focus) and
// drawn; its rectangle (empty when it does not open). A click made on the
// pop-up before its first paint is lost.
QRect openPopup();

}  // namespace quillet::test
