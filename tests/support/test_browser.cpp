/*
 * Installs a headless Chromium as the desktop's browser for one test, from files written into its
 * own temporary folder. A shell launcher records its process id in a pid folder and then execs
 * Chromium. A desktop entry and a mimeapps.list make that launcher the handler for http and https.
 * ScopedEnv objects point the XDG variables and BROWSER at these files for the object's lifetime.
 * The destructor ends every browser listed in the pid folder, and startCount() counts the files
 * there.
 */
#include "tests/support/test_browser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

#include <signal.h>

#include <chrono>

#include "core/wait.h"

namespace quillet::test {

namespace {

// Makes the parent folders first, so the launcher and the desktop files can sit in subfolders that
// do not exist yet.
bool writeFile(const QString& path, const QByteArray& content,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  file.close();
  // The result is false when the open or the permission change fails.
  return file.setPermissions(permissions);
}

}  // namespace

// Only the first certificate in the file is used; its DER-encoded public key is hashed with
// SHA-256 and then Base64-encoded.
QByteArray publicKeyHash(const QString& certificateFile) {
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
  if (certificates.isEmpty()) return {};
  return QCryptographicHash::hash(certificates[0].publicKey().toDer(), QCryptographicHash::Sha256)
      .toBase64();
}

TestBrowser::TestBrowser(const QByteArray& trustedKeyHash) {
  QDir().mkpath(pidFolder());
  // The script's $$ is the shell's id, and exec keeps that id for Chromium, so the pid file names
  // the browser itself.
  const QString launcher = dir_.filePath("bin/test-browser");
  // Chromium is the machine's; each start gets a new profile of its own.
  // --password-store=basic: with a session bus Chromium would wait for a
  // keyring nobody unlocks.
  const QString script =
      QStringLiteral(
          "#!/bin/sh\n"
          "profile=$(mktemp -d '%1/profile.XXXXXX')\n"
          "echo $$ > '%2'/$$\n"
          "exec chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \\\n"
          "  --disable-background-networking --disable-component-update --disable-sync \\\n"
          "  --password-store=basic --user-data-dir=\"$profile\" \\\n"
          "  --ignore-certificate-errors-spki-list=%3 \"$1\"\n")
          .arg(dir_.path(), pidFolder(), QString::fromLatin1(trustedKeyHash));
  // The launcher must be executable by its owner, or the desktop entry's Exec line cannot run it.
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
  // These two point at the test's own folders, so no browser of the machine is found through the
  // user's folders.
  env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config));
  env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", share));
  // Each entry is split at its first '=', so a value that itself holds '=' stays whole; an empty
  // value such as "XDG_CURRENT_DESKTOP=" unsets the variable.
  for (const QString& entry : environment()) {
    const QByteArray name = entry.section('=', 0, 0).toUtf8();
    const QByteArray value = entry.section('=', 1).toUtf8();
    env_.push_back(std::make_unique<ScopedEnv>(
        name.constData(), value.isEmpty() ? std::nullopt : std::optional<QByteArray>(value)));
  }
}

QStringList TestBrowser::environment() const {
  return {
      "XDG_CONFIG_DIRS=" + dir_.filePath("config"), "XDG_DATA_DIRS=" + dir_.filePath("share"),
      "XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "BROWSER=" + dir_.filePath("bin/test-browser")};
}

TestBrowser::~TestBrowser() {
  // Each file name is a process id; a name that is not a number parses to 0 and is skipped.
  for (const QString& name : QDir(pidFolder()).entryList(QDir::Files)) {
    const pid_t pid = pid_t(name.toLong());
    // A failed SIGTERM means the process is gone already, so there is nothing to wait for.
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) continue;
    // kill with signal 0 only probes; waiting ends when the process no longer exists, or after 10
    // seconds.
    waitUntil([pid] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(10));
  }
}

// Pid files are never removed, so this counts every start, including browsers that have already
// ended.
int TestBrowser::startCount() const {
  return int(QDir(pidFolder()).entryList(QDir::Files).size());
}

}  // namespace quillet::test
