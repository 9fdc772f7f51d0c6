// The desktop sign-in with a real browser: the URL launcher plug-in hands the
// authorization address to xdg-open, which starts Chromium (headless) as the
// desktop's browser through a desktop entry of the test's own; Chromium
// follows the emulator's authorization redirect to the loopback listener, the
// host's token export exchanges the code, and the credential signs in to the
// emulator's authentication. Runs on the test desktop (xdg-open needs one).
#include <gtest/gtest.h>

#include "app/auth/windows_google_sign_in.h"
#include "app/platform/engine_binding.h"
#include "cloud/app.h"
#include "core/wait.h"
#include "engine/plugin_registrar.h"
#include "plugins/url_launcher/linux/url_launcher_plugin.h"
#include "tests/app/auth/fake_browser.h"
#include "tests/support/cloud_emulator.h"
#include "tests/support/test_browser.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

TEST(BrowserSignIn, ChromiumFollowsTheAuthorizationRedirectToASignedInCloudUser) {
  TempHome home;
  CloudEmulator emulator;
  emulator.chooseGoogleAccount({"g-ann", "ann@example.org", "Ann"});
  const std::unique_ptr<SignInSettings> settings = SignInSettings::forEmulator(emulator);
  const QByteArray keyHash = publicKeyHash(emulator.dataDir() + "/server.pem");
  ASSERT_FALSE(keyHash.isEmpty());
  TestBrowser browser(keyHash);

  // The real plug-in on the app's messenger, as the host registers it.
  ScopedInProcessMessenger messenger;
  engine::PluginRegistrar registrar("url_launcher", &messenger.messenger(), {}, nullptr);
  plugins::registerUrlLauncherPlugin(&registrar);

  int codeReceived = 0;
  const cloud::GoogleCredential credential =
      waitFor(authenticateWindowsGoogle([&] { ++codeReceived; }), 120s);
  EXPECT_EQ(browser.startCount(), 1);
  EXPECT_EQ(codeReceived, 1);

  cloud::App* app = waitFor(cloud::App::initializeApp(emulator.appOptions()));
  const cloud::User user = waitFor(app->auth().signInWithCredential(credential));
  cloud::App::deleteDefaultAppForTesting();
  EXPECT_EQ(user.email, "ann@example.org");
  ASSERT_EQ(user.providerData.size(), 1);
  EXPECT_EQ(user.providerData[0].providerId, "google.com");
}

}  // namespace
}  // namespace quillet::test
