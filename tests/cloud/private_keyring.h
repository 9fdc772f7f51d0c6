// A D-Bus session bus of the test's own, optionally with an unlocked GNOME
// keyring on it, so that keyring tests neither depend on nor touch the
// desktop's. Set up before anything in the process talks to the session bus
// (each test case runs in a process of its own).
#pragma once

#include <QProcess>

#include <memory>

#include "tests/support/temp_env.h"

namespace quillet::cloud::test {

class PrivateSessionBus {
 public:
  // Starts the bus and, when withKeyring, a keyring daemon whose login
  // keyring lives under the current HOME / XDG_DATA_HOME.
  explicit PrivateSessionBus(bool withKeyring);
  ~PrivateSessionBus();

  // Empty when everything started, else what failed.
  const QString& failure() const { return failure_; }

 private:
  QProcess bus_;
  QProcess keyring_;
  std::unique_ptr<quillet::test::ScopedEnv> address_;
  QString failure_;
};

}  // namespace quillet::cloud::test
