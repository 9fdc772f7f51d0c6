#include "tests/cloud/private_keyring.h"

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

}  // namespace

PrivateSessionBus::PrivateSessionBus(bool withKeyring) {
  bus_.start(QStringLiteral("dbus-daemon"),
             {QStringLiteral("--session"), QStringLiteral("--nofork"),
              QStringLiteral("--print-address=1")});
  if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
    failure_ = QStringLiteral("dbus-daemon did not start");
    return;
  }
  const QByteArray address = bus_.readLine().trimmed();
  address_ = std::make_unique<quillet::test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address);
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
  for (QProcess* process : {&keyring_, &bus_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(3000);
  }
}

}  // namespace quillet::cloud::test
