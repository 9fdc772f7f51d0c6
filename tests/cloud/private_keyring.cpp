#include "tests/cloud/private_keyring.h"

#include <libsecret/secret.h>
#include <sys/prctl.h>

#include <csignal>

#include "core/wait.h"

namespace quillet::cloud::test {
namespace {

bool secretServiceOwned() {
  QProcess ask;
  ask.start(QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
             QStringLiteral("string:org.freedesktop.secrets")});
  ask.waitForFinished(5000);
  return ask.readAllStandardOutput().contains("boolean true");
}

// The one bus of the process's tests, started at the first use and kept
// until the process ends. GLib keeps its connection to the session bus for
// the whole process (libsecret holds on to it), so a bus that went would
// leave every later test a closed connection, and no keyring.
struct SharedBus {
  QProcess daemon;
  QByteArray address;
  QString failure;
};

const SharedBus& sharedBus() {
  static SharedBus* const bus = [] {
    auto* shared = new SharedBus;
    shared->daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    shared->daemon.start(QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    if (!shared->daemon.waitForStarted(5000) || !shared->daemon.waitForReadyRead(5000))
      shared->failure = QStringLiteral("dbus-daemon did not start");
    else
      shared->address = shared->daemon.readLine().trimmed();
    return shared;
  }();
  return *bus;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(bool withKeyring) {
  const SharedBus& bus = sharedBus();
  if (!bus.failure.isEmpty()) {
    failure_ = bus.failure;
    return;
  }
  address_ = std::make_unique<quillet::test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus.address);
  if (!withKeyring) return;
  keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                  QStringLiteral("--foreground")});
  if (!keyring_.waitForStarted(5000)) {
    failure_ = QStringLiteral("gnome-keyring-daemon did not start");
    return;
  }
  keyring_.write("test-password");
  keyring_.closeWriteChannel();
  if (!quillet::waitUntil(secretServiceOwned, std::chrono::seconds(10)))
    failure_ = QStringLiteral("the keyring did not appear on the bus");
}

PrivateSessionBus::~PrivateSessionBus() {
  // libsecret keeps the service it talked to, with the session it opened
  // there; the next test's keyring is another one.
  secret_service_disconnect();
  if (keyring_.state() == QProcess::NotRunning) return;
  keyring_.terminate();
  if (!keyring_.waitForFinished(3000)) keyring_.kill();
  keyring_.waitForFinished(3000);
}

}  // namespace quillet::cloud::test
