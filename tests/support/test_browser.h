// The desktop's browser for a test: Chromium, headless, with a fresh
// profile, as the default handler of http and https through a desktop entry
// in folders of the test's own (so that no browser of the machine is found),
// and as $BROWSER. It trusts one more server certificate: the one whose
// public key hash it is given (the cloud emulator's).
//
// The object sets the variables xdg-open reads in this process for its
// lifetime; environment() gives them for a program started elsewhere.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "tests/support/temp_env.h"

namespace quillet::test {

class TestBrowser {
 public:
  explicit TestBrowser(const QByteArray& trustedKeyHash);
  // Ends the browsers it started (xdg-open waits for them and ends too).
  ~TestBrowser();

  // How many browsers were started so far.
  int startCount() const;
  // NAME=value entries that make xdg-open find this browser, for a program
  // that keeps its own HOME and XDG_*_HOME folders.
  QStringList environment() const;

 private:
  QString pidFolder() const { return dir_.filePath("pids"); }

  QTemporaryDir dir_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Base64 of the SHA-256 digest of the public key of the first certificate in
// the file: what Chromium accepts in place of a trusted authority for that one
// server. Empty when the file holds none.
QByteArray publicKeyHash(const QString& certificateFile);

}  // namespace quillet::test
