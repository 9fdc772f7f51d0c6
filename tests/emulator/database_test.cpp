// The emulated realtime database over real sockets.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "tests/support/cloud_emulator.h"

namespace quillet::test {
namespace {

TEST(CloudEmulatorDatabase, OwnBranchIsWritableAndReadable) {
  CloudEmulator emulator;
  // Signing in returns an account with a uid and an ID token.
  CloudEmulator::Account ann = emulator.signInWithGoogle({"g-ann", "ann@example.org", "Ann"});
  // The request path is the database path with a .json suffix, and the ID token goes in the auth
  // query item.
  auto put = emulator.request("PUT", "/users/" + ann.uid + "/latest/a.json?auth=" + ann.idToken,
                              R"({"text":"hello"})");
  EXPECT_EQ(put.status, 200);
  // readData reads the emulator's stored data directly, using a slash-separated path with no .json
  // suffix.
  EXPECT_EQ(emulator.readData("users/" + ann.uid + "/latest/a/text").toString(), "hello");
}

}  // namespace
}  // namespace quillet::test
