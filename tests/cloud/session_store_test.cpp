/*
 * Checks the keyring-backed session store on a private session bus. A session saved under one
 * project is found by a later store of that project, is not found by another project, and is gone
 * after clear. With no keyring daemon, or with no reachable bus, saves are dropped and loads yield
 * nothing. The secret never appears in clear in any file under the temporary home.
 */
#include "cloud/session_store.h"

#include <gtest/gtest.h>

#include "core/wait.h"
#include "tests/cloud/private_keyring.h"
#include "tests/cloud/test_util.h"
#include "tests/support/temp_env.h"

namespace quillet::cloud {
namespace {

using test::anyFileContains;

// Waits until the store's queued jobs have run: a load is queued behind them.
std::optional<QByteArray> loadAfterPending(SessionStore& store) {
  // Saves run as queued jobs and the load is queued behind them. Waiting on the load therefore
  // also means every earlier save or clear has run.
  return quillet::waitFor(store.load());
}

TEST(KeyringSessionStoreTest, KeepsTheSessionInTheKeyringAcrossStores) {
  quillet::test::TempHome home;
  // The bus and keyring must exist before the store is made. The ASSERT stops the test with the
  // daemon's failure text if either did not start.
  test::PrivateSessionBus bus(true);
  ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
  {
    auto store = makeKeyringSessionStore(QStringLiteral("project-a"), QStringLiteral("key"));
    EXPECT_EQ(loadAfterPending(*store), std::nullopt);
    store->save("secret-session-1");
    // Two saves in a row: the later value replaces the earlier one.
    store->save("secret-session-2");
    EXPECT_EQ(loadAfterPending(*store), QByteArray("secret-session-2"));
  }
  auto again = makeKeyringSessionStore(QStringLiteral("project-a"), QStringLiteral("key"));
  EXPECT_EQ(loadAfterPending(*again), QByteArray("secret-session-2"));
  // Another project's session is another entry.
  auto other = makeKeyringSessionStore(QStringLiteral("project-b"), QStringLiteral("key"));
  EXPECT_EQ(loadAfterPending(*other), std::nullopt);
  // The clear is queued like a save, so the next load already sees the entry removed.
  again->clear();
  EXPECT_EQ(loadAfterPending(*again), std::nullopt);
  // The keyring's own file is encrypted: the secret is nowhere in clear.
  EXPECT_FALSE(anyFileContains(home.path(), "secret-session"));
}

TEST(KeyringSessionStoreTest, WithoutAKeyringNothingIsKeptAnywhere) {
  quillet::test::TempHome home;
  test::PrivateSessionBus bus(false);
  ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
  auto store = makeKeyringSessionStore(QStringLiteral("project-a"), QStringLiteral("key"));
  store->save("secret-session");
  EXPECT_EQ(loadAfterPending(*store), std::nullopt);
  EXPECT_FALSE(anyFileContains(home.path(), "secret-session"));
}

TEST(KeyringSessionStoreTest, WithoutASessionBusNothingIsKept) {
  quillet::test::TempHome home;
  // Points at a bus address that does not exist, so the store finds no bus at all rather than a
  // bus without a keyring.
  quillet::test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS",
                               QByteArray("unix:path=/nonexistent/bus"));
  auto store = makeKeyringSessionStore(QStringLiteral("project-a"), QStringLiteral("key"));
  store->save("secret-session");
  EXPECT_EQ(loadAfterPending(*store), std::nullopt);
}

}  // namespace
}  // namespace quillet::cloud
