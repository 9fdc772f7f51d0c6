/*
 * Starts the installed desk program for one test and exchanges newline-separated compact JSON with
 * it over a local socket. The constructor listens on a uniquely named server, passes that name in
 * an environment variable, and waits until the program reports "started" or ends. Incoming lines
 * are sorted into events (objects with an "event" key) and answers (matched to requests by "id").
 * The free helpers drive the X desktop with xdotool and xclip; ClipboardOffers keeps xclip
 * processes alive as clipboard owners, and OwnerProgram reads one line to learn whether its
 * program owns the clipboard.
 */
#include "tests/host/linux/desktop_host.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryFile>
#include <QUuid>

#include <chrono>

#include "core/wait.h"

namespace quillet::test {

namespace {

// One limit, shared by the start, each answer and each event wait.
constexpr std::chrono::seconds kWait(60);

}  // namespace

DesktopHost::DesktopHost(const QStringList& extraEnvironment, const QByteArray& settingsJson,
                         const QList<QByteArray>& arguments)
    : desk_(QStringLiteral(DESKTOP_APP_MODULE), settingsJson) {
  // The UUID keeps two hosts started at once from listening on the same name.
  const QString name =
      QStringLiteral("quillet-desktop-test-") + QUuid::createUuid().toString(QUuid::Id128);
  server_.listen(name);
  QObject::connect(&server_, &QLocalServer::newConnection, [this] {
    // Only the latest connection is kept in socket_.
    socket_ = server_.nextPendingConnection();
    QObject::connect(socket_, &QLocalSocket::readyRead, [this] { readLines(); });
    // Reads at once, since lines may have arrived before readyRead was connected.
    readLines();
  });
  desk_.start(QStringList{"QUILLET_TEST_SOCKET=" + name} + extraEnvironment, arguments, false);
  // Also stops when the program ends, so a failed start returns with started_ still false.
  waitUntil([this] { return started_ || !desk_.isRunning(); }, kWait);
}

DesktopHost::~DesktopHost() = default;

void DesktopHost::readLines() {
  if (!socket_) return;
  // pending_ carries a partial line between reads: after `{"id":1}\n{"ev` only `{"ev` remains.
  pending_ += socket_->readAll();
  int end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    // A line that is not a JSON object gives an empty object, which lands among the answers.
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

QJsonObject DesktopHost::request(QJsonObject command) {
  return answerTo(send(std::move(command)));
}

int DesktopHost::send(QJsonObject command) {
  // Ids start at 1 and rise by one for each command sent.
  const int id = nextId_++;
  command.insert("id", id);
  // Without a connection the command is dropped but its id is still returned; answerTo then
  // returns an empty object at once.
  if (socket_) socket_->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
  return id;
}

int DesktopHost::answerPosition(int id) const {
  for (int i = 0; i < answers_.size(); ++i)
    if (answers_[i].value("id").toInt() == id) return i;
  return -1;
}

QJsonObject DesktopHost::answerTo(int id) {
  if (!socket_) return {};
  QJsonObject answer;
  // Gives an empty object when the program ends or the time runs out; the earliest answer with the
  // id wins.
  waitUntil(
      [&] {
        for (const QJsonObject& candidate : answers_)
          if (candidate.value("id").toInt() == id) {
            answer = candidate;
            return true;
          }
        return !desk_.isRunning();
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
  // The comparison adds 1 for each match and 0 otherwise.
  for (const QJsonObject& event : events_) count += event.value("event").toString() == name;
  return count;
}

QJsonObject DesktopHost::lastEvent(const QString& name) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->value("event").toString() == name) return *it;
  return {};
}

bool DesktopHost::waitForEvents(const QString& name, int count) {
  return waitUntil([&] { return eventCount(name) >= count; }, kWait);
}

QRect openMenuAt(const QPoint& point, int button) {
  const QList<unsigned long> before = visibleWindows("quillet_desk");
  clickAt(point, button);
  QRect menu;
  // When several new windows appear, the last one listed sets the rectangle.
  pollUntil([&] {
    for (unsigned long window : visibleWindows("quillet_desk"))
      if (!before.contains(window)) menu = windowGeometry(window);
    return !menu.isEmpty();
  });
  return menu;
}

void clickAt(const QPoint& point, int button) {
  runTool("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                      QString::number(button)});
}

QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

bool ClipboardOffers::offer(const QString& target, const QByteArray& data) {
  end();
  QTemporaryFile file;
  // The file stays behind so that xclip can still read it once this object is gone.
  file.setAutoRemove(false);
  if (!file.open()) return false;
  file.write(data);
  file.close();
  auto owner = std::make_unique<QProcess>();
  owner->start("xclip", {"-quiet", "-selection", "clipboard", "-t", target, "-i", file.fileName()});
  owner->waitForStarted();
  owners_.push_back(std::move(owner));
  // Succeeds once the TARGETS list contains the target's bytes anywhere in it.
  return waitUntil([&] {
    return runTool("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
        .contains(target.toLatin1());
  });
}

void ClipboardOffers::end() {
  for (const std::unique_ptr<QProcess>& owner : owners_) {
    owner->kill();
    owner->waitForFinished(5000);
  }
  owners_.clear();
}

OwnerProgram::OwnerProgram(const QString& program, const QStringList& arguments) {
  process_.start(program, arguments);
  // Stops on a full line or once the process has ended; owns_ is set only for exactly "owned\n".
  pollUntil([&] {
    return process_.canReadLine() || process_.waitForReadyRead(50) ||
           process_.state() == QProcess::NotRunning;
  });
  owns_ = process_.readLine() == "owned\n";
}

OwnerProgram::~OwnerProgram() {
  process_.kill();
  process_.waitForFinished(5000);
}

}  // namespace quillet::test
