/*
 * Starts the real quillet_desk for one test in a fresh temporary folder laid out like an install,
 * and talks to its test module over a local socket. The constructor copies the program and module,
 * writes the optional settings, opens a uniquely named QLocalServer, and starts the program
 * through /bin/sh so raw argument bytes survive. The module connects back and sends
 * newline-separated JSON objects; readLines sorts them into events and answers. request tags each
 * command with a fresh id and polls the answers for that id. Every wait is bounded by kWait, and
 * the loose helpers drive xdotool as a separate process.
 */
#include "tests/host/desktop_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QUuid>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>

#include "core/wait.h"

namespace quillet::test {

namespace {

// Upper bound for each wait on the program: start-up, an answer, a batch of events or its exit.
constexpr std::chrono::seconds kWait(60);

}  // namespace

DesktopHost::DesktopHost(const QStringList& extraEnvironment, const QByteArray& settingsJson,
                         const QList<QByteArray>& arguments) {
  // The module is copied into data/, so that folder has to exist before the copy below.
  QDir().mkpath(dir_.filePath("data"));
  QFile::copy(QStringLiteral(QUILLET_DESK), dir_.filePath("quillet_desk"));
  QFile::copy(QStringLiteral(DESKTOP_APP_MODULE), dir_.filePath("data/libapp.so"));
  // Owner read, write and execute, so the shell started below can exec the copy.
  QFile(dir_.filePath("quillet_desk"))
      .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // An empty settingsJson writes no file at all, so the program runs without deployment settings.
  if (!settingsJson.isEmpty()) {
    QFile settings(dir_.filePath("quillet-settings.json"));
    settings.open(QIODevice::WriteOnly);
    settings.write(settingsJson);
  }

  // A fresh UUID per host keeps the socket names of separate hosts from meeting.
  const QString name =
      QStringLiteral("quillet-desktop-test-") + QUuid::createUuid().toString(QUuid::Id128);
  server_.listen(name);
  // Each new connection replaces socket_. readLines runs at once as well, for data that arrived
  // before readyRead was connected.
  QObject::connect(&server_, &QLocalServer::newConnection, [this] {
    socket_ = server_.nextPendingConnection();
    QObject::connect(socket_, &QLocalSocket::readyRead, [this] { readLines(); });
    readLines();
  });

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("QUILLET_TEST_SOCKET", name);
  // Any QUILLET_SETTINGS from the test's own environment is dropped, and HOME and XDG_DATA_HOME
  // point into the temporary folder, so the program's user data starts empty.
  environment.remove("QUILLET_SETTINGS");
  environment.insert("HOME", dir_.path());
  environment.insert("XDG_DATA_HOME", dir_.filePath("share"));
  // Applied last, so these entries override the ones above. Each is split at its first '=', so
  // "A=b=c" sets A to "b=c".
  for (const QString& entry : extraEnvironment)
    environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  // The program goes with the test, however the test ends.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // QProcess hands arguments over as UTF-8 text; a shell passes any bytes.
  QString command = QStringLiteral("exec \"$0\"");
  for (const QByteArray& argument : arguments) {
    command += QStringLiteral(" \"$(printf '");
    for (const char byte : argument)
      command += QStringLiteral("\\%1").arg(quint8(byte), 3, 8, QChar('0'));
    command += QStringLiteral("')\"");
  }
  process_.start("/bin/sh", {"-c", command, dir_.filePath("quillet_desk")});
  // Ends on the module's "started" event or on an early exit; a timeout does not throw, so callers
  // check isStarted.
  waitUntil([this] { return started_ || process_.state() == QProcess::NotRunning; }, kWait);
}

// A program still running is killed, so a failed test cannot leave it behind.
DesktopHost::~DesktopHost() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

// pending_ keeps a partial line until its newline arrives. A line that is not a JSON object parses
// to an empty object, which has no "event" key and so lands in answers_.
void DesktopHost::readLines() {
  if (!socket_) return;
  pending_ += socket_->readAll();
  int end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QJsonObject object = QJsonDocument::fromJson(pending_.left(end)).object();
    pending_.remove(0, end + 1);
    if (object.contains("event")) {
      if (object.value("event").toString() == "started") started_ = true;
      events_.append(object);
    } else {
      answers_.append(object);
    }
  }
}

// The id is consumed even without a socket, which returns an empty object. Answers stay in
// answers_, and because ids only grow, a match is always this command's reply.
QJsonObject DesktopHost::request(QJsonObject command) {
  const int id = nextId_++;
  command.insert("id", id);
  if (!socket_) return {};
  socket_->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
  QJsonObject answer;
  waitUntil(
      [&] {
        for (const QJsonObject& candidate : answers_)
          if (candidate.value("id").toInt() == id) {
            answer = candidate;
            return true;
          }
        // Stops waiting once the program has ended, leaving answer empty.
        return process_.state() == QProcess::NotRunning;
      },
      kWait);
  return answer;
}

QJsonObject DesktopHost::call(const QString& channel, const QString& method,
                              const QJsonValue& args) {
  return request(
      QJsonObject{{"op", "call"}, {"channel", channel}, {"method", method}, {"args", args}});
}

int DesktopHost::eventCount(const QString& name) const {
  int count = 0;
  // Each bool comparison adds 0 or 1.
  for (const QJsonObject& event : events_) count += event.value("event").toString() == name;
  return count;
}

QJsonObject DesktopHost::lastEvent(const QString& name) const {
  // Searched newest first, so the latest event of that name is returned, or an empty object.
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->value("event").toString() == name) return *it;
  return {};
}

bool DesktopHost::waitForEvents(const QString& name, int count) {
  return waitUntil([&] { return eventCount(name) >= count; }, kWait);
}

int DesktopHost::waitForExit() {
  waitUntil([this] { return process_.state() == QProcess::NotRunning; }, kWait);
  // Returns -1 both when the wait ran out and when the program crashed.
  if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit)
    return -1;
  return process_.exitCode();
}

// Allows 10 s to start and 30 s to finish, then returns whatever standard output has gathered,
// even if the tool is still running.
QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) return {};
  if (!input.isEmpty()) tool.write(input);
  tool.closeWriteChannel();
  tool.waitForFinished(30000);
  return tool.readAllStandardOutput();
}

unsigned long findWindow(const QString& className, bool onlyVisible) {
  QStringList arguments{"search"};
  if (onlyVisible) arguments << "--onlyvisible";
  // The class name is wrapped in ^…$ for xdotool's regular expression, so only an exact name
  // matches.
  arguments << "--classname" << QStringLiteral("^%1$").arg(className);
  const QList<QByteArray> ids = runTool("xdotool", arguments).split('\n');
  // With no match, the output splits into one empty line, which toULong turns into 0.
  return ids.isEmpty() ? 0 : ids.first().trimmed().toULong();
}

QRect windowGeometry(unsigned long window) {
  const QString shell = QString::fromLatin1(
      runTool("xdotool", {"getwindowgeometry", "--shell", QString::number(window)}));
  int x = 0, y = 0, width = 0, height = 0;
  // getwindowgeometry --shell prints KEY=value lines. Each value is read after the first '=', and
  // lines with other keys are ignored.
  for (const QString& line : shell.split('\n')) {
    const int value = line.section('=', 1).toInt();
    if (line.startsWith("X=")) x = value;
    if (line.startsWith("Y=")) y = value;
    if (line.startsWith("WIDTH=")) width = value;
    if (line.startsWith("HEIGHT=")) height = value;
  }
  return QRect(x, y, width, height);
}

bool haveTestDesktop() {
  // Both DISPLAY must be set and xdotool must report a display geometry.
  return !qEnvironmentVariableIsEmpty("DISPLAY") &&
         !runTool("xdotool", {"getdisplaygeometry"}).trimmed().isEmpty();
}

}  // namespace quillet::test
