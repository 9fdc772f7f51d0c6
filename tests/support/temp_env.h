// Helpers for tests that touch the file system and the environment.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quillet::test {

// Sets an environment variable for the lifetime of the object, then puts the
// earlier value (or its absence) back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<QByteArray>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  QByteArray name_;
  std::optional<QByteArray> previous_;
};

// A fresh home for one test: XDG_DATA_HOME, XDG_CONFIG_HOME and HOME point into
// a temporary folder, LOCALAPPDATA is unset. Everything is removed afterwards.
class TempHome {
 public:
  TempHome();
  QString path() const { return dir_.path(); }
  QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }

 private:
  QTemporaryDir dir_;
  ScopedEnv home_, data_, config_, localAppData_;
};

}  // namespace quillet::test
