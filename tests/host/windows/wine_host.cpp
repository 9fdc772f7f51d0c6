/*
 * Starts the Windows host under Wine in a temporary folder that holds links to the built program
 * and test module. It listens on a loopback TCP port, passes that port number in the environment,
 * and accepts the module's connection. Messages in both directions are frames: a four-byte
 * little-endian length, then one encoded codec message. readFrames sorts incoming maps into
 * answers (no "event" field) and events. post tags each command with an "id", and answerTo waits
 * for the answer that carries it. WineHelper drives a second Wine program one line at a time over
 * its standard input and output.
 */
#include "tests/host/windows/wine_host.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <sys/prctl.h>

#include <csignal>

#include "core/wait.h"
#include "engine/codec/standard_codec.h"

namespace quillet::test {

namespace {

// Every wait here is bounded by this 60-second limit.
constexpr std::chrono::seconds kWait(60);

QByteArray frameOf(const codec::Value& value) {
  const codec::Bytes bytes = codec::encodeMessage(value);
  const std::uint32_t size = std::uint32_t(bytes.size());
  QByteArray frame;
  // The length goes first, least significant byte first: a 300-byte message starts with 2c 01 00
  // 00.
  for (int shift = 0; shift < 32; shift += 8) frame.append(char((size >> shift) & 0xff));
  frame.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  return frame;
}

std::string textOf(const codec::Value& value) {
  const auto* text = value.getIf<std::string>();
  // A value that is not a string, including a null one, gives an empty string.
  return text ? *text : std::string();
}

}  // namespace

QString windowsPath(const QString& unixPath) {
  // "/tmp/a/b" becomes "Z:\tmp\a\b"; the drive is joined with no separator, so only absolute paths
  // map correctly.
  return QStringLiteral("Z:") + QString(unixPath).replace('/', '\\');
}

QProcessEnvironment wineEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("WINEDEBUG", "-all");
  environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
  // Removed so that a settings variable from the test's own environment does not reach the
  // program.
  environment.remove("QUILLET_SETTINGS");
  return environment;
}

const codec::Value& field(const codec::Map& map, const char* key) {
  static const codec::Value none;
  // This is a linear search; with duplicate keys, the first match wins.
  for (const auto& [name, value] : map)
    if (textOf(name) == key) return value;
  // A static null is returned so that callers may keep the reference.
  return none;
}

std::int64_t intOf(const codec::Value& value) {
  if (const auto* i = value.getIf<std::int32_t>()) return *i;
  if (const auto* l = value.getIf<std::int64_t>()) return *l;
  // Any other type, like an absent field, reads as 0.
  return 0;
}

WineHost::WineHost() : WineHost(Options{}) {}

WineHost::WineHost(const Options& options) {
  // The "data" folder must exist before data/app.so can be linked into it.
  QDir().mkpath(dir_.filePath("data"));
  QFile::link(QStringLiteral(WINDOWS_BIN_DIR "/quillet_desk.exe"),
              dir_.filePath("quillet_desk.exe"));
  QFile::link(QStringLiteral(WINDOWS_BIN_DIR "/wine_test_app.dll"), dir_.filePath("data/app.so"));
  if (!options.settingsJson.isEmpty()) {
    QFile settings(dir_.filePath("quillet-settings.json"));
    settings.open(QIODevice::WriteOnly);
    settings.write(options.settingsJson);
  }
  // No port is given, so the system picks one; serverPort() is read only after this.
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    // Only the latest connection is kept. The direct readFrames() call takes bytes that arrived
    // before readyRead was connected.
    socket_ = server_.nextPendingConnection();
    QObject::connect(socket_, &QTcpSocket::readyRead, [this] { readFrames(); });
    readFrames();
  });

  QProcessEnvironment environment = wineEnvironment();
  environment.insert("QUILLET_TEST_PORT", QString::number(server_.serverPort()));
  for (const QString& entry : options.environment)
    environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.setWorkingDirectory(dir_.path());
  // The Wine process is killed if the test process dies.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  process_.start("wine", QStringList{dir_.filePath("quillet_desk.exe")} + options.arguments);
  // The wait ends early if the process exits; the second check leaves started_ false on exit or
  // timeout.
  started_ = waitUntil([this] { return eventCount("started") > 0 || !isRunning(); }, kWait) &&
             eventCount("started") > 0;
}

WineHost::~WineHost() {
  if (isRunning()) {
    // The host's window goes as it would at "Quit": the tray icon is removed.
    if (socket_) request("exit", {{codec::Value("code"), codec::Value(std::int32_t(0))}});
    if (!process_.waitForFinished(15000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
}

codec::Map WineHost::request(const QString& op, codec::Map fields) {
  return answerTo(post(op, std::move(fields)));
}

int WineHost::post(const QString& op, codec::Map fields) {
  // 0 means no command was sent; ids start at 1, and answerTo(0) returns an empty map at once.
  if (!socket_) return 0;
  const int id = nextId_++;
  fields.emplace_back(codec::Value("op"), codec::Value(op.toStdString()));
  fields.emplace_back(codec::Value("id"), codec::Value(std::int32_t(id)));
  socket_->write(frameOf(codec::Value(std::move(fields))));
  socket_->flush();
  return id;
}

codec::Map WineHost::answerTo(int id) {
  if (id == 0) return {};
  codec::Map found;
  waitUntil(
      [&] {
        for (qsizetype i = 0; i < answers_.size(); ++i) {
          if (intOf(field(answers_[i], "id")) == id) {
            // takeAt returns each answer only once; answers for other ids stay queued.
            found = answers_.takeAt(i);
            return true;
          }
        }
        // If the program ends or the wait times out, found stays empty.
        return !isRunning();
      },
      kWait);
  return found;
}

std::optional<codec::MethodReply> WineHost::call(const QString& channel, const QString& method,
                                                 const codec::Value& arguments) {
  return replyTo(postCall(channel, method, arguments));
}

int WineHost::postCall(const QString& channel, const QString& method,
                       const codec::Value& arguments) {
  // The method call is encoded to bytes and carried in the "message" field of a "send" command.
  return post("send", {{codec::Value("channel"), codec::Value(channel.toStdString())},
                       {codec::Value("message"),
                        codec::Value(codec::encodeMethodCall({method.toStdString(), arguments}))}});
}

std::optional<codec::MethodReply> WineHost::replyTo(int id) {
  const codec::Map answer = answerTo(id);
  const auto* bytes = field(answer, "reply").getIf<codec::Bytes>();
  // An empty answer or a non-Bytes "reply" gives nullopt, and so does a decode exception below.
  if (!bytes) return std::nullopt;
  try {
    return codec::decodeReply(*bytes);
  } catch (...) {
    return std::nullopt;
  }
}

void WineHost::readFrames() {
  pending_ += socket_->readAll();
  while (pending_.size() >= 4) {
    const auto* head = reinterpret_cast<const unsigned char*>(pending_.constData());
    const std::uint32_t size =
        head[0] | (head[1] << 8) | (head[2] << 16) | (std::uint32_t(head[3]) << 24);
    // If the frame is incomplete, the bytes stay in pending_ until more data arrives.
    if (std::uint32_t(pending_.size()) < 4 + size) return;
    const codec::Value value =
        codec::decodeMessage(reinterpret_cast<const std::uint8_t*>(pending_.constData()) + 4, size);
    pending_.remove(0, 4 + size);
    const auto* map = value.getIf<codec::Map>();
    // A message that is not a map is dropped.
    if (!map) continue;
    if (field(*map, "event").isNull())
      answers_.append(*map);
    else
      events_.append(*map);
  }
}

bool WineHost::waitForEvents(const QString& name, int count) {
  return waitUntil([&] { return eventCount(name) >= count; }, kWait);
}

int WineHost::eventCount(const QString& name) const {
  return int(events(name).size());
}

QList<codec::Map> WineHost::events(const QString& name) const {
  QList<codec::Map> found;
  for (const codec::Map& event : events_)
    if (textOf(field(event, "event")) == name.toStdString()) found.append(event);
  return found;
}

std::int64_t WineHost::lastEventTicks(const QString& name) const {
  const QList<codec::Map> found = events(name);
  // Returns 0 when no such event has arrived.
  return found.isEmpty() ? 0 : intOf(field(found.last(), "ticks"));
}

int WineHost::waitForExit() {
  if (!process_.waitForFinished(int(std::chrono::milliseconds(kWait).count()))) return -1;
  // A crash gives -1, the same as a timeout.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

WineHelper::WineHelper() {
  process_.setProcessEnvironment(wineEnvironment());
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  process_.start("wine", {QStringLiteral(WINDOWS_BIN_DIR "/wine_helper.exe")});
  process_.waitForStarted(30000);
  waitUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
            kWait);
  // The helper's first line is read and discarded before any command is sent.
  process_.readLine();  // "ready"
}

WineHelper::~WineHelper() {
  // Closing standard input lets the helper end by itself before it is killed.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QString WineHelper::command(const QString& line) {
  process_.write(line.toUtf8() + '\n');
  process_.waitForBytesWritten(5000);
  waitUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
            kWait);
  // Returns an empty string if the helper ends or times out without writing a line.
  return QString::fromUtf8(process_.readLine()).trimmed();
}

}  // namespace quillet::test
