// A D-Bus session bus for the test, optionally with an unlocked GNOME keyring
// of the test's own on it, so that keyring tests neither depend on nor touch
// the desktop's. The bus itself is one for all the tests of a process (GLib
// keeps its connection to the session bus until the process ends); the
// keyring comes and goes with the object, and keeps its secrets under the
// test's HOME, so that each test starts without any.
#pragma once

#include <QProcess>

#include <memory>

#include "tests/support/temp_env.h"

namespace quillet::cloud::test {

class PrivateSessionBus {
 public:
  // Points the process at the bus (started at the first use) and, when
  // withKeyring, starts a keyring daemon on it whose login keyring lives
  // under the current HOME / XDG_DATA_HOME.
  explicit PrivateSessionBus(bool withKeyring);
  ~PrivateSessionBus();

  // Empty when everything started, else what failed.
  const QString& failure() const { return failure_; }

 private:
  QProcess keyring_;
  std::unique_ptr<quillet::test::ScopedEnv> address_;
  QString failure_;
};

}  // namespace quillet::cloud::test
