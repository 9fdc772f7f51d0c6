// Two devices signed in as the same user, each a process with its own local
// store and observers (sync_device.cpp), take a seeded random sequence of
// inserts, updates, pins, moves to the recycle bin and deletes; then, once
// quiet, both local stores and the cloud hold the same listed clips.
//
// Each device has a few contents of its own besides the shared ones. Nobody
// else writes those, so their final state is known: the last thing the test
// did to them. That catches a write lost on the way, which agreement alone
// would not.
//
// QUILLET_SYNC_OPERATIONS and QUILLET_SYNC_SEED change the length and the
// seed (the sync-long-run target runs thousands of operations).
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "app/model/clip.h"
#include "app/util/md5.h"
#include "core/wait.h"
#include "tests/support/cloud_emulator.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

// Commands sent to the devices before their answers are awaited.
constexpr int kBatch = 16;

// One device process.
class Device {
 public:
  Device(const QString& name, const QString& optionsFile) : name_(name) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    environment.remove(QStringLiteral("LOCALAPPDATA"));
    // No keyring: the session is not kept, which a device does not need.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/quillet-test-bus"));
    process_.setProcessEnvironment(environment);
    process_.setStandardErrorFile(logFile());
    process_.start(QStringLiteral(QUILLET_SYNC_DEVICE), {optionsFile});
    if (!process_.waitForStarted()) throw std::runtime_error("the device did not start");
    const QString ready = readAnswer();
    if (ready != QLatin1String("ready"))
      throw std::runtime_error("the device did not start: " + ready.toStdString());
  }

  // Quits the device. It must end cleanly: under the sanitizers a task or
  // allocation left behind at exit makes the exit code 1.
  ~Device() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) process_.kill();
    process_.waitForFinished();
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
      QFile log(logFile());
      const QByteArray tail = log.open(QIODevice::ReadOnly) ? log.readAll().right(6000) : "";
      ADD_FAILURE() << name_.toStdString() << " ended with exit code " << process_.exitCode()
                    << (process_.exitStatus() == QProcess::NormalExit ? "" : " (crashed)")
                    << "; the end of its log:\n"
                    << tail.toStdString();
    }
  }

  // Sends the command without waiting for its answer.
  void send(const QString& line) {
    process_.write(line.toUtf8() + '\n');
    sent_ << line;
  }

  // Waits for the answers of everything sent; a failed command fails the test.
  void collectAnswers() {
    for (const QString& line : std::exchange(sent_, {})) expectOk(line, readAnswer());
  }

  // Runs the command and gives its answer without "ok".
  QString command(const QString& line) {
    collectAnswers();
    process_.write(line.toUtf8() + '\n');
    const QString reply = readAnswer();
    expectOk(line, reply);
    return reply.mid(3);
  }

  QString logFile() const { return home_.path() + QStringLiteral("/device.log"); }
  const QString& name() const { return name_; }

 private:
  void expectOk(const QString& line, const QString& reply) const {
    EXPECT_TRUE(reply.startsWith(QLatin1String("ok")))
        << name_.toStdString() << ": " << line.toStdString() << " -> " << reply.toStdString();
  }

  QString readAnswer() {
    if (!waitUntil(
            [&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
            120s) ||
        !process_.canReadLine())
      return QStringLiteral("no answer");
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  QString name_;
  QTemporaryDir home_;
  QProcess process_;
  QStringList sent_;
};

// What a set of clips looks like for comparing: content -> the clip's node
// JSON (the map without null entries).
using ClipSet = std::map<QString, QJsonObject>;

QJsonObject withoutNulls(QJsonObject object) {
  for (auto entry = object.begin(); entry != object.end();)
    entry = entry->isNull() ? object.erase(entry) : entry + 1;
  return object;
}

QJsonObject nodeOf(const Clip& clip) {
  return withoutNulls(QJsonDocument::fromJson(clip.toJson().toUtf8()).object());
}

bool isListed(const QJsonObject& node) {
  return node.value(QStringLiteral("state")) == QJsonValue(0);
}

ClipSet parseDump(const QString& json) {
  ClipSet clips;
  for (const QJsonValue& value : QJsonDocument::fromJson(json.toUtf8()).array()) {
    const QJsonObject node = withoutNulls(value.toObject());
    clips[node.value(QStringLiteral("content")).toString()] = node;
  }
  return clips;
}

QString describe(const ClipSet& clips) {
  QStringList lines;
  for (const auto& [content, node] : clips)
    lines << content + QStringLiteral(": ") +
                 QString::fromUtf8(QJsonDocument(node).toJson(QJsonDocument::Compact));
  return lines.join(u'\n');
}

struct RunOptions {
  int operations = 300;
  quint32 seed = 1;
  bool outage = false;           // stop the emulator for the middle third
  int tokenLifetimeSeconds = 0;  // 0: the emulator's default
};

int environmentNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

class TwoDeviceTest : public testing::Test {
 protected:
  void run(RunOptions options);
  QString writeOptionsFile();
  ClipSet cloudClips(bool listedOnly);

  CloudEmulator emulator_;
  QTemporaryDir folder_;
  QString uid_;
};

QString TwoDeviceTest::writeOptionsFile() {
  const cloud::AppOptions options = emulator_.appOptions();
  const QJsonObject json{
      {QStringLiteral("apiKey"), options.apiKey},
      {QStringLiteral("appId"), QStringLiteral("1:1:test")},
      {QStringLiteral("projectId"), options.projectId},
      {QStringLiteral("databaseURL"), options.databaseURL},
      {QStringLiteral("storageBucket"), options.storageBucket},
      {QStringLiteral("identityToolkitUrl"), options.identityToolkitUrl},
      {QStringLiteral("secureTokenUrl"), options.secureTokenUrl},
      {QStringLiteral("storageUrl"), options.storageUrl},
      {QStringLiteral("extraCaCertificatesFile"), options.extraCaCertificatesFile}};
  const QString file = folder_.path() + QStringLiteral("/options.json");
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the options");
  out.write(QJsonDocument(json).toJson());
  return file;
}

ClipSet TwoDeviceTest::cloudClips(bool listedOnly) {
  ClipSet clips;
  const QJsonObject latest =
      emulator_.readData(QStringLiteral("users/") + uid_ + QStringLiteral("/latest")).toObject();
  for (const QJsonValue& value : latest) {
    const QJsonObject node = value.toObject();
    if (!listedOnly || isListed(node))
      clips[node.value(QStringLiteral("content")).toString()] = node;
  }
  return clips;
}

void TwoDeviceTest::run(RunOptions options) {
  if (options.tokenLifetimeSeconds > 0) emulator_.setTokenLifetime(options.tokenLifetimeSeconds);
  const QString optionsFile = writeOptionsFile();
  std::array<std::unique_ptr<Device>, 2> devices{
      std::make_unique<Device>(QStringLiteral("A"), optionsFile),
      std::make_unique<Device>(QStringLiteral("B"), optionsFile)};
  const GoogleTestAccount account(QStringLiteral("two-devices"), QStringLiteral("two@example.com"));
  for (auto& device : devices) {
    uid_ = device->command(QStringLiteral("signin ") + emulator_.mintGoogleIdToken(account));
    device->command(QStringLiteral("observe"));
  }
  ASSERT_FALSE(HasFailure());

  // Each device's own contents, and the shared ones.
  std::array<QStringList, 2> own;
  QStringList shared;
  for (int i = 0; i < 6; ++i) {
    own[0] << QStringLiteral("only A %1").arg(i);
    own[1] << QStringLiteral("only B %1").arg(i);
  }
  for (int i = 0; i < 10; ++i) shared << QStringLiteral("shared %1 — ü").arg(i);

  // What the test last did to each clip, per device.
  std::array<std::map<QString, std::optional<Clip>>, 2> model;
  std::mt19937 random(options.seed);
  auto chance = [&](int percent) { return int(random() % 100) < percent; };
  qint64 timestamp = 1'700'000'000'000;

  // With short-lived tokens the run goes on until each has expired at least
  // once while the devices listen.
  QElapsedTimer signedIn;
  signedIn.start();
  auto tokensHaveExpired = [&] {
    return signedIn.elapsed() > 2000 * qint64(options.tokenLifetimeSeconds);
  };
  for (int step = 0; step < options.operations || !tokensHaveExpired(); ++step) {
    if (options.outage && step == options.operations / 3) emulator_.stop();
    if (options.outage && step == 2 * options.operations / 3) emulator_.restart();

    const int side = random() % 2;
    Device& device = *devices[side];
    const QStringList& pool = chance(50) ? own[side] : shared;
    const QString content = pool[random() % pool.size()];
    std::optional<Clip>& clip = model[side][content];
    ++timestamp;

    QString command;
    Clip argument;
    const int dice = random() % 100;
    if (!clip || dice < 25) {
      argument = Clip({.content = content,
                       .favourite = false,
                       .priority = 10,
                       .state = 0,
                       .timestamp = timestamp,
                       .contentHash = generateMd5(content)});
      command = clip || chance(80) ? QStringLiteral("insert") : QStringLiteral("update");
      clip = argument;
    } else if (dice < 40) {
      argument = clip->copyWith({.title = QStringLiteral("title %1").arg(step)});
      command = QStringLiteral("update");
      clip = argument;
    } else if (dice < 60) {
      argument = clip->copyWith({.priority = clip->priority() == 1 ? 10 : 1});
      command = QStringLiteral("update");
      clip = argument;
    } else if (dice < 75) {
      argument = *clip;
      command = QStringLiteral("recycle");
      clip = clip->copyWith({.state = 1});
    } else {
      argument = *clip;
      command = QStringLiteral("delete");
      clip.reset();
    }
    // Commands go out in batches, so that both devices are busy at once.
    device.send(command + u' ' + argument.toJson());
    if (step % kBatch == kBatch - 1) {
      for (auto& each : devices) each->collectAnswers();
      ASSERT_FALSE(HasFailure()) << "at step " << step;
    }
  }

  // Quiet: all three agree. Asked every half second, not more often: each
  // look asks both devices for their whole list.
  ClipSet a, b, cloud;
  QElapsedTimer sinceLook;
  const bool converged = waitUntil(
      [&] {
        if (sinceLook.isValid() && sinceLook.elapsed() < 500) return false;
        sinceLook.start();
        a = parseDump(devices[0]->command(QStringLiteral("dump")));
        b = parseDump(devices[1]->command(QStringLiteral("dump")));
        cloud = cloudClips(true);
        return a == b && b == cloud;
      },
      180s);
  if (!converged) {
    // The devices' logs go with their homes; keep them for a look.
    for (auto& device : devices) {
      const QString kept = QDir::tempPath() + QStringLiteral("/quillet-sync-device-") +
                           device->name() + QStringLiteral(".log");
      QFile::remove(kept);
      QFile::copy(device->logFile(), kept);
    }
  }
  EXPECT_TRUE(converged) << "A:\n"
                         << describe(a).toStdString() << "\nB:\n"
                         << describe(b).toStdString() << "\ncloud:\n"
                         << describe(cloud).toStdString()
                         << "\nlogs: " << QDir::tempPath().toStdString()
                         << "/quillet-sync-device-*.log";

  // The contents only one device touched end as that device last left them,
  // in the cloud (recycled ones too) and in both lists.
  const ClipSet allInCloud = cloudClips(false);
  for (int side = 0; side < 2; ++side) {
    for (const QString& content : own[side]) {
      const std::optional<Clip>& expected = model[side][content];
      SCOPED_TRACE(content.toStdString());
      if (!expected) {
        EXPECT_EQ(allInCloud.count(content), 0u);
        continue;
      }
      const QJsonObject node = nodeOf(*expected);
      EXPECT_EQ(allInCloud.count(content) ? allInCloud.at(content) : QJsonObject(), node);
      EXPECT_EQ(a.count(content) ? a.at(content) : QJsonObject(),
                isListed(node) ? node : QJsonObject());
    }
  }
}

// Both devices quit while the cloud work of a burst of deletes is still
// under way: A's removals of the nodes, B's handling of them.
TEST_F(TwoDeviceTest, DevicesQuitCleanlyWhileCloudRemovalsRun) {
  const QString optionsFile = writeOptionsFile();
  auto a = std::make_unique<Device>(QStringLiteral("A"), optionsFile);
  auto b = std::make_unique<Device>(QStringLiteral("B"), optionsFile);
  const GoogleTestAccount account(QStringLiteral("two-devices"), QStringLiteral("two@example.com"));
  for (Device* device : {a.get(), b.get()}) {
    uid_ = device->command(QStringLiteral("signin ") + emulator_.mintGoogleIdToken(account));
    device->command(QStringLiteral("observe"));
  }
  QList<Clip> clips;
  for (int i = 0; i < 24; ++i) {
    const QString content = QStringLiteral("going %1").arg(i);
    clips << Clip({.content = content,
                   .favourite = false,
                   .priority = 10,
                   .state = 0,
                   .timestamp = 1'700'000'000'000 + i,
                   .contentHash = generateMd5(content)});
    a->send(QStringLiteral("insert ") + clips.back().toJson());
  }
  a->collectAnswers();
  ASSERT_TRUE(
      waitUntil([&] { return parseDump(b->command(QStringLiteral("dump"))).size() == 24; }, 60s));
  for (const Clip& clip : clips) a->send(QStringLiteral("delete ") + clip.toJson());
  a->collectAnswers();
  // Gone at once, with the removals still travelling.
  a.reset();
  b.reset();
}

TEST_F(TwoDeviceTest, RandomChangesOnBothSidesConverge) {
  RunOptions options;
  options.operations = environmentNumber("QUILLET_SYNC_OPERATIONS", 300);
  options.seed = environmentNumber("QUILLET_SYNC_SEED", 1);
  run(options);
}

TEST_F(TwoDeviceTest, TheStoresConvergeAfterAnOutageAndExpiringTokens) {
  RunOptions options;
  options.operations = environmentNumber("QUILLET_SYNC_OPERATIONS", 240);
  options.seed = environmentNumber("QUILLET_SYNC_SEED", 2);
  options.outage = true;
  options.tokenLifetimeSeconds = 10;
  run(options);
}

}  // namespace
}  // namespace quillet::test
