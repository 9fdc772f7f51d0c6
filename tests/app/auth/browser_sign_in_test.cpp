// The desktop sign-in with a real browser: the URL launcher plug-in hands the
// authorization address to xdg-open, which starts Chromium (headless) as the
// desktop's browser through a desktop entry of the test's own; Chromium
// follows the emulator's authorization redirect to the loopback listener, the
// host's token export exchanges the code, and the credential signs in to the
// emulator's authentication. Runs on the test desktop (xdg-open needs one).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <signal.h>

#include "app/auth/windows_google_sign_in.h"
#include "app/platform/engine_binding.h"
#include "cloud/app.h"
#include "core/wait.h"
#include "engine/plugin_registrar.h"
#include "plugins/url_launcher/linux/url_launcher_plugin.h"
#include "tests/app/auth/fake_browser.h"
#include "tests/support/cloud_emulator.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

void writeFile(const QString& path, const QByteArray& content,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
  file.close();
  file.setPermissions(permissions);
}

// Base64 of the SHA-256 digest of the server certificate's public key: what
// Chromium accepts in place of a trusted authority for this one server.
QByteArray publicKeyHash(const QString& certificateFile) {
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
  if (certificates.isEmpty()) return {};
  return QCryptographicHash::hash(certificates[0].publicKey().toDer(), QCryptographicHash::Sha256)
      .toBase64();
}

// The desktop's browser for the test: a desktop entry that is the default
// handler of http and https (in folders of the test's own, so that no browser
// of the machine is found) and runs Chromium headless with a fresh profile.
class TestBrowser {
 public:
  explicit TestBrowser(const QByteArray& trustedKeyHash) {
    const QString launcher = dir_.filePath("bin/test-browser");
    // Chromium is the machine's; the profile is new. --password-store=basic:
    // with a session bus Chromium would wait for a keyring nobody unlocks.
    const QString script =
        QStringLiteral(
            "#!/bin/sh\n"
            "echo $$ > '%1'\n"
            "exec chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \\\n"
            "  --disable-background-networking --disable-component-update --disable-sync \\\n"
            "  --password-store=basic --user-data-dir='%2' \\\n"
            "  --ignore-certificate-errors-spki-list=%3 \"$1\"\n")
            .arg(pidFile(), dir_.filePath("profile"), QString::fromLatin1(trustedKeyHash));
    writeFile(launcher, script.toUtf8(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(dir_.filePath("share/applications/quillet-test-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + launcher.toUtf8() +
                  " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    writeFile(dir_.filePath("config/mimeapps.list"),
              "[Default Applications]\n"
              "x-scheme-handler/http=quillet-test-browser.desktop\n"
              "x-scheme-handler/https=quillet-test-browser.desktop\n");
    const QByteArray config = dir_.filePath("config").toUtf8();
    const QByteArray share = dir_.filePath("share").toUtf8();
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_DIRS", config));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", share));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_DIRS", share));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("DESKTOP_SESSION", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("BROWSER", launcher.toUtf8()));
  }

  // Ends the browser the test started (xdg-open waits for it and ends too).
  ~TestBrowser() {
    QFile file(pidFile());
    if (!file.open(QIODevice::ReadOnly)) return;
    const pid_t pid = pid_t(file.readAll().trimmed().toLong());
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return;
    waitUntil([pid] { return ::kill(pid, 0) != 0; }, 10s);
  }

  bool started() const { return QFile::exists(pidFile()); }

 private:
  QString pidFile() const { return dir_.filePath("browser.pid"); }

  QTemporaryDir dir_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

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
  EXPECT_TRUE(browser.started());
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
