// A cloud app of the kit against a fresh local emulator, in a fresh home,
// with no keyring (tests that want one start their own bus first).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/database.h"
#include "cloud/errors.h"
#include "cloud/storage.h"
#include "core/wait.h"
#include "tests/cloud/test_util.h"
#include "tests/support/cloud_emulator.h"
#include "tests/support/temp_env.h"

namespace quillet::cloud::test {

QString errorCode(std::exception_ptr error);

// The bad replies a server may give and the error each reaches the caller as.
struct BadReply {
  quillet::test::CloudEmulator::Fault fault;
  const char* code;
};
extern const BadReply kBadReplies[4];

// Child events of one kind as they arrive, with their errors.
struct EventLog {
  std::vector<DataSnapshot> events;
  QStringList errors;
  quillet::Subscription subscription;

  void listen(const quillet::Stream<DataSnapshot>& stream);
  QStringList keys() const;
  // "key=json" of every event.
  QStringList lines() const;
  bool waitForCount(std::size_t count);
};

class KitTest : public testing::Test {
 protected:
  explicit KitTest(quillet::test::CloudEmulator::Options options = {});
  ~KitTest() override;

  // Initialises the default app against the emulator (again, after
  // restartKit()).
  App* startKit(bool persistence = false);
  // Deletes the app, as a program that ends; data on disk stays.
  void stopKit();
  App* app() { return app_; }
  DatabaseReference ref(const QString& path) { return app_->database().ref(path); }

  // Signs a Google account in through the kit; yields the user.
  User signIn(const QString& sub, const QString& email = {});

  quillet::test::TempHome home_;
  quillet::test::ScopedEnv noKeyring_{"DBUS_SESSION_BUS_ADDRESS",
                                      QByteArray("unix:path=/nonexistent/quillet-test-bus")};
  std::unique_ptr<quillet::test::CloudEmulator> emulator_;
  App* app_ = nullptr;
};

}  // namespace quillet::cloud::test
