/*
 * Runs the desk program for tests as an installed copy inside a temporary folder. The constructors
 * copy the program, the app module and any settings into dir_. start() launches it with HOME and
 * the XDG folders pointing inside that folder. The other methods read its SQLite clip store and
 * captured standard error, signal it, and wait for its exit or force it. Free helpers find the
 * tray icon and open its popup through the desktop tools.
 */
#include "tests/host/linux/installed_desk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <sqlite3.h>
#include <sys/prctl.h>

#include <chrono>
#include <csignal>

#include "core/wait.h"
#include "tests/host/desktop_tools.h"

namespace quillet::test {

// Delegates to the Alone constructor, which copies the program. An empty settingsJson writes no
// settings file at all.
InstalledDesk::InstalledDesk(const QString& appModule, const QByteArray& settingsJson)
    : InstalledDesk(Alone{QStringLiteral(QUILLET_DESK)}) {
  QDir().mkpath(dir_.filePath("data"));
  QFile::copy(appModule, dir_.filePath("data/libapp.so"));
  if (!settingsJson.isEmpty()) {
    QFile settings(dir_.filePath("quillet-settings.json"));
    settings.open(QIODevice::WriteOnly);
    settings.write(settingsJson);
  }
}

// program_ is built from dir_, so dir_ must already be constructed, which member declaration order
// decides.
InstalledDesk::InstalledDesk(const Alone& alone)
    : program_(dir_.filePath(QFileInfo(alone.program).fileName())) {
  QFile::copy(alone.program, program_);
  QFile(program_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The wait is bounded so that the process is gone before members, the folder included, are
// destroyed.
InstalledDesk::~InstalledDesk() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

void InstalledDesk::start(const QStringList& extraEnvironment, const QList<QByteArray>& arguments,
                          bool captureStandardError) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  // Dropped so that an inherited value cannot steer the program; extraEnvironment may set it
  // again.
  environment.remove("QUILLET_SETTINGS");
  environment.insert("HOME", dir_.path());
  environment.insert("XDG_DATA_HOME", dir_.filePath("share"));
  environment.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
  environment.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
  // Each entry splits at its first '=', so "A=b=c" sets A to "b=c".
  for (const QString& entry : extraEnvironment)
    environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
  process_.setProcessEnvironment(environment);
  // Standard output stays forwarded, while standard error goes to the file that standardError()
  // reads.
  if (captureStandardError) {
    process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process_.setStandardErrorFile(standardErrorPath());
  } else {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  // The program goes with the test, however the test ends.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  if (arguments.isEmpty()) {
    process_.start(program_, {});
    return;
  }
  // QProcess hands arguments over as UTF-8 text; a shell passes any bytes.
  QString command = QStringLiteral("exec \"$0\"");
  for (const QByteArray& argument : arguments) {
    command += QStringLiteral(" \"$(printf '");
    for (const char byte : argument)
      command += QStringLiteral("\\%1").arg(quint8(byte), 3, 8, QChar('0'));
    command += QStringLiteral("')\"");
  }
  process_.start("/bin/sh", {"-c", command, program_});
}

QString InstalledDesk::dataFolder() const {
  return dir_.filePath("share/com.vessant.orrel/quillet_desk");
}

QString InstalledDesk::databasePath() const {
  return dataFolder() + "/Database/default.sqlite";
}

// Opens read-only with a 2-second busy timeout and returns only rows with state 0, newest first,
// with id breaking ties. An absent database gives an empty list.
QList<StoredClip> InstalledDesk::storedClips() const {
  QList<StoredClip> clips;
  if (!QFile::exists(databasePath())) return clips;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, content, payloadType, timestamp, priority FROM Clip "
                           "WHERE state = 0 ORDER BY timestamp DESC, id DESC",
                           -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        clips.append(
            {sqlite3_column_int64(statement, 0),
             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))),
             sqlite3_column_int(statement, 2), sqlite3_column_int64(statement, 3),
             sqlite3_column_int(statement, 4)});
    }
    sqlite3_finalize(statement);
  }
  // Runs even when opening failed, since sqlite3_open_v2 can hand back a handle that still needs
  // closing.
  sqlite3_close(db);
  return clips;
}

QByteArray InstalledDesk::standardError() const {
  QFile file(standardErrorPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void InstalledDesk::sendSignal(int signalNumber) {
  // A shell started by start() has become the program (exec). QProcess
  // says Running only once an event loop or a wait has seen the start, which
  // a test that only polls files may never have given it.
  if (process_.waitForStarted(10000)) ::kill(pid_t(process_.processId()), signalNumber);
}

// Polls for up to 60 seconds. It gives -1 when the program is still running or ended abnormally,
// and the exit code otherwise.
int InstalledDesk::waitForExit() {
  waitUntil([this] { return process_.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
  if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit)
    return -1;
  return process_.exitCode();
}

// Sends SIGTERM and waits up to limit. Only if that fails does it kill the program, and it then
// returns false so the caller can tell a graceful exit from a forced one.
bool InstalledDesk::quit(std::chrono::milliseconds limit) {
  if (process_.state() == QProcess::NotRunning) return true;
  sendSignal(SIGTERM);
  if (process_.waitForFinished(int(limit.count()))) return true;
  process_.kill();
  process_.waitForFinished(10000);
  return false;
}

QRect trayIconRect() {
  return placedTrayIcon("quillet_desk");
}

// An empty rect means the icon could not be clicked, the popup never appeared, or it was never
// focused and drawn.
QRect openPopup() {
  if (!clickTrayIcon("quillet_desk") || !waitForWindow("QuilletTrayPopup", true)) return {};
  const unsigned long popup = findWindow("QuilletTrayPopup", true);
  return waitForFocus(popup) && waitForDrawn(popup) ? windowGeometry(popup) : QRect();
}

}  // namespace quillet::test
