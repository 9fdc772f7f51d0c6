/*
 * ScopedEnv records a variable's earlier state and restores it on destruction; TempHome holds four
 * of them, aimed into its own temporary folder.
 */
#include "tests/support/temp_env.h"

#include <QDir>
#include <QStandardPaths>

namespace quillet::test {

ScopedEnv::ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
  // A variable that is set but empty is saved too, so it comes back empty rather than unset.
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
  if (value)
    qputenv(name, *value);
  else
    qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    qputenv(name_.constData(), *previous_);
  else
    qunsetenv(name_.constData());
}

// dir_ is declared before the ScopedEnv members, so its path exists when they are built.
TempHome::TempHome()
    : home_("HOME", dir_.path().toUtf8()),
      data_("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8()),
      config_("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8()),
      localAppData_("LOCALAPPDATA", std::nullopt) {
  // Test mode would send standard paths to Qt's test locations instead of these folders.
  QStandardPaths::setTestModeEnabled(false);
}

}  // namespace quillet::test
